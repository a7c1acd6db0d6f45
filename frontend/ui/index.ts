// The shared kit. It knows no feature and no shell: pages build on it, never the other way round.
export * from "./forms";
export * from "./list";
export * from "./cards";
export { Drawer, type DrawerProps } from "./drawer/Drawer";
export { springEasing } from "./motion/springEasing";
export { PulseDot } from "./motion/PulseDot";
export { useDrawerForm, type DrawerFormOptions, type FieldErrors } from "./drawer/useDrawerForm";
export { useEditDrawer, type EditDrawer } from "./drawer/useEditDrawer";
export { useRecordForm, type RecordFormOptions } from "./drawer/useRecordForm";
export { RecordFormDrawer, type RecordFormDrawerProps } from "./drawer/RecordFormDrawer";
export {
  commandList,
  ALREADY_GONE,
  defineWrites,
  failureText,
  runWrite,
  useResourceQuery,
  useWrites,
  type Notice,
  type QueryDecl,
  type WriteDecl,
  type WriteHandles,
} from "./resource";
export { isNotFound, refusalText, serverReason, serverRefusal, type ServerRefusal } from "./serverReply";
export { toast, Toaster, type ToastKind, type ToastMessage } from "./toast";
export { compactPhone, formatRupiah, formatIDR, parseDigits, stripBrackets } from "./format";
export { useDates, formatHijri } from "./dates/useDates";
export {
  NO_TIME,
  parseServerTime,
  formatServerTime,
  formatServerTimeIntl,
  toServerTime,
  localInputToServerTime,
  serverTimeToLocalInput,
} from "./dates/serverTime";
