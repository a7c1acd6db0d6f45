import type { FormEvent, ReactNode } from "react";
import { FormAlert } from "../forms/FormAlert";
import type { FieldErrors } from "./useDrawerForm";
import { Drawer, type DrawerProps } from "./Drawer";

export interface RecordFormDrawerProps extends Omit<DrawerProps, "isOpen" | "onClose" | "saving" | "onSubmit" | "title"> {
  /** The form of `useRecordForm`: its `drawer` and its errors. */
  form: {
    drawer: { isOpen: boolean; onClose: () => void; saving: boolean; onSubmit: (e: FormEvent<HTMLFormElement>) => void };
    errors: FieldErrors;
  };
  /** Whether the drawer edits a record (its title is then `titles.edit`) or makes a new one. */
  editing: boolean;
  titles: { create: string; edit: string };
  children: ReactNode;
}

/**
 * The drawer of a form that creates or edits one record: titled by which it does, with the
 * browser's own field checks, and the form's failure in a red box above its fields.
 */
export function RecordFormDrawer({ form, editing, titles, children, browserChecks = true, ...drawer }: RecordFormDrawerProps) {
  return (
    <Drawer {...form.drawer} {...drawer} title={editing ? titles.edit : titles.create} browserChecks={browserChecks}>
      <FormAlert message={form.errors.form} />
      {children}
    </Drawer>
  );
}
