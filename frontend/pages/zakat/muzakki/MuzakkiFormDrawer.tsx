import { useRef } from "react";
import { Drawer, Field, InputError, Select, formFields, useRecordForm } from "../../../ui";
import { useMuzakkiMutations } from "../shared/hooks";
import {
  isActiveFlag,
  muzakkiPayload,
  NEW_MUZAKKI,
  PHONE_MIN_LENGTH,
  PHONE_PREFILL,
  phoneCleared,
  phoneEdit,
  threeDigits,
  type MuzakkiForm,
} from "../shared/rules";
import type { Muzakki } from "../shared/types";

export interface MuzakkiFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  muzakki?: Muzakki | null;
}

function formOf(m: Muzakki | null): MuzakkiForm {
  if (!m) return { ...NEW_MUZAKKI };
  return {
    name: m.name || "",
    jenis_kelamin: m.jenis_kelamin || "L",
    jumlah_tanggungan: m.jumlah_tanggungan || 0,
    phone: m.phone || PHONE_PREFILL,
    alamat: m.alamat || "",
    rt: m.rt || "",
    rw: m.rw || "",
    is_active: isActiveFlag(m.is_active),
  };
}

const GENDERS = [
  { value: "L", label: "Laki-laki" },
  { value: "P", label: "Perempuan" },
];
const STATUSES = [
  { value: "1", label: "Aktif" },
  { value: "0", label: "Nonaktif" },
];

export function MuzakkiFormDrawer({ isOpen, onClose, muzakki }: MuzakkiFormDrawerProps) {
  // Whether the phone field still shows only its prefill, which what is typed then replaces.
  const phonePrefilled = useRef(false);
  const { form, set, errors, drawer } = useRecordForm({
    isOpen,
    onClose,
    record: muzakki,
    formOf: (m: Muzakki | null) => {
      const filled = formOf(m);
      phonePrefilled.current = filled.phone === PHONE_PREFILL;
      return filled;
    },
    payload: muzakkiPayload,
    writes: useMuzakkiMutations(muzakki?.id),
    check: (f) => (f.phone.length < PHONE_MIN_LENGTH ? { phone: "Nomor HP minimal 10 digit." } : null),
  });

  const field = formFields({ form, errors, set });

  return (
    <Drawer {...drawer} title={muzakki ? "Edit Muzakki" : "Daftarkan Muzakki"} formId="muzakki-form" saveText="Simpan Data">
      {field.text("name", {
        maxLength: 150,
        label: "Nama Lengkap *",
        id: "muzakki-name",
        isFocused: isOpen,
        placeholder: "Contoh: Ahmad Fauzi",
      })}
      <div className="grid grid-cols-2 gap-4">
        {field.select("jenis_kelamin", { label: "Jenis Kelamin *", options: GENDERS })}
        {field.text("jumlah_tanggungan", {
          label: "Jumlah Tanggungan *",
          id: "muzakki-tanggungan",
          inputMode: "numeric",
          placeholder: "0",
          edit: threeDigits,
        })}
      </div>
      {field.text("phone", {
        label: "Nomor HP (WhatsApp) *",
        id: "muzakki-phone",
        inputMode: "tel",
        placeholder: "08...",
        edit: (typed) => {
          const kept = phoneEdit(typed, phonePrefilled.current);
          phonePrefilled.current = phoneCleared(typed);
          return kept;
        },
      })}
      <div className="grid grid-cols-5 gap-4">
        {field.text("alamat", {
          maxLength: 500,
          label: "Alamat",
          id: "muzakki-alamat",
          fieldClassName: "col-span-3",
          placeholder: "Jl. Mawar...",
        })}
        {field.text("rt", { label: "RT", id: "muzakki-rt", className: "text-center", placeholder: "00", edit: threeDigits })}
        {field.text("rw", { label: "RW", id: "muzakki-rw", className: "text-center", placeholder: "00", edit: threeDigits })}
      </div>
      <Field label="Status Keanggotaan *" error={errors.is_active}>
        <Select options={STATUSES} value={form.is_active ? "1" : "0"} onChange={(v) => set("is_active", String(v) === "1")} />
      </Field>
      <InputError message={errors.form} />
    </Drawer>
  );
}
