export { TextInput, type TextInputHandle, type TextInputProps } from "./TextInput";
export { Checkbox } from "./Checkbox";
export { InputLabel } from "./InputLabel";
export { InputError } from "./InputError";
export { Field, TextArea, inputClassName } from "./Field";
export { PrimaryButton, SecondaryButton, FormActions, type FormActionsProps } from "./Buttons";
export { RupiahInput, type RupiahInputProps } from "./RupiahInput";
export { Select, type SelectOption, type SelectProps } from "./Select";
export { ConfirmModal, type ConfirmModalProps } from "./ConfirmModal";
