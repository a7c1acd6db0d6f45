import { useCallback, useRef, useState, type ReactNode } from "react";
import { ConfirmModal } from "../forms/ConfirmModal";

const FOCUSABLE = 'button, a[href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

/** The controls after `opener` in the page's order, where the focus goes when the opener is gone. */
function controlsAfter(opener: Element | null): Element[] {
  if (!opener || opener === document.body) return [];
  return Array.from(document.querySelectorAll(FOCUSABLE)).filter(
    (e) => e !== opener && (opener.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0,
  );
}

const usable = (e: Element): e is HTMLElement =>
  e instanceof HTMLElement && e.isConnected && !e.matches(":disabled") && e.closest("[inert], [hidden], [aria-hidden='true']") === null;

/**
 * Brings the focus back to where the user was: the dialog gives it to the control that opened it,
 * but a confirmed action often takes that control away (a verified row has no "Verifikasi" any
 * more, a deleted row no buttons at all), at once or when the list comes back, and the focus would
 * fall to the page's body. For a few seconds after the action, a focus found on the body once the
 * dialog has gone goes to the opener, or else to the next control that is still there.
 */
function returnFocus(opener: Element | null, after: Element[]) {
  const until = performance.now() + 3000;
  const look = () => {
    const dialogShown = document.querySelector('[role="dialog"]') !== null;
    if (!dialogShown && document.activeElement === document.body) {
      const target = [opener, ...after].find((e): e is HTMLElement => e !== null && usable(e));
      if (target) {
        target.focus();
        return;
      }
    }
    if (performance.now() < until) setTimeout(look, 50);
  };
  look();
}

/**
 * The id waiting for confirmation, and the run of its action (a delete, a verification). While it
 * runs the dialog shows its progress and ignores a second press, so one confirmation sends one
 * request. A failed run keeps the dialog open with its id; the action's own notice told the user.
 */
export function useDeleteConfirm(run: (id: string) => Promise<unknown>) {
  const [pendingId, setPendingId] = useState<string | null>(null);
  const [deleting, setDeleting] = useState(false);
  const running = useRef(false);
  const where = useRef<{ opener: Element | null; after: Element[] }>({ opener: null, after: [] });

  const ask = useCallback((id: string | null) => {
    const opener = document.activeElement;
    where.current = { opener, after: controlsAfter(opener) };
    setPendingId(id);
  }, []);

  const confirm = useCallback(async () => {
    if (pendingId === null || running.current) return;
    running.current = true;
    setDeleting(true);
    try {
      await run(pendingId);
      setPendingId(null);
      returnFocus(where.current.opener, where.current.after);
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

  return { pendingId, ask, confirm, cancel, deleting };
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
