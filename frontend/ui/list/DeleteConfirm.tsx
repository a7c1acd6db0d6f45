import { useCallback, useRef, useState, type ReactNode } from "react";
import { ConfirmModal } from "../forms/ConfirmModal";

/**
 * The id waiting for confirmation, and the run of its action (a delete, a verification). While it
 * runs the dialog shows its progress and ignores a second press, so one confirmation sends one
 * request. A failed run keeps the dialog open with its id; the action's own notice told the user.
 */
export function useDeleteConfirm(run: (id: string) => Promise<unknown>) {
  const [pendingId, setPendingId] = useState<string | null>(null);
  const [deleting, setDeleting] = useState(false);
  const running = useRef(false);

  const confirm = useCallback(async () => {
    if (pendingId === null || running.current) return;
    running.current = true;
    setDeleting(true);
    try {
      await run(pendingId);
      setPendingId(null);
    } catch {
      // The dialog stays open for another try or "Batal".
    } finally {
      running.current = false;
      setDeleting(false);
    }
  }, [pendingId, run]);

  const cancel = useCallback(() => {
    if (!running.current) setPendingId(null);
  }, []);

  return { pendingId, ask: setPendingId, confirm, cancel, deleting };
}

export type ConfirmState = ReturnType<typeof useDeleteConfirm>;

export interface DeleteConfirmProps {
  state: ConfirmState;
  title: string;
  body: ReactNode;
  /** "danger" for a removal (the default), "primary" for any other action. */
  variant?: "primary" | "danger";
  confirmLabel?: string;
}

export function DeleteConfirm({ state, title, body, variant = "danger", confirmLabel }: DeleteConfirmProps) {
  return (
    <ConfirmModal
      isOpen={state.pendingId !== null}
      onClose={state.cancel}
      onConfirm={() => void state.confirm()}
      title={title}
      variant={variant}
      confirmLabel={confirmLabel}
      isLoading={state.deleting}
    >
      {body}
    </ConfirmModal>
  );
}
