// The shared kit. It knows no feature: pages build on it, never the other way round.
export * from "./forms";
export * from "./list";
export { toast, Toaster, type ToastKind, type ToastMessage } from "./toast";
export { formatRupiah, formatIDR, parseDigits } from "./format";
export { useDates, formatHijri } from "./dates/useDates";
