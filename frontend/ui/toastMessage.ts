// What a notification is, for the facility that sends it (ui/toast) and the stack that draws it
// (ui/toastStack), which is loaded by the former and so must not import it.
export type ToastKind = "success" | "error" | "warning" | "info";

export interface ToastMessage {
  id: string;
  type: ToastKind;
  message: string;
  description?: string;
}
