import { useRef } from "react";
import { Drawer, Field, InputError, Select, TextInput, useRecordForm } from "../../../ui";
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

  return (
    <Drawer {...drawer} title={muzakki ? "Edit Muzakki" : "Daftarkan Muzakki"} formId="muzakki-form" saveText="Simpan Data">
      <Field label="Nama Lengkap *" htmlFor="muzakki-name" error={errors.name}>
        <TextInput
          id="muzakki-name"
          value={form.name}
          isFocused={isOpen}
          placeholder="Contoh: Ahmad Fauzi"
          onChange={(e) => set("name", e.target.value)}
        />
      </Field>
      <div className="grid grid-cols-2 gap-4">
        <Field label="Jenis Kelamin *" error={errors.jenis_kelamin}>
          <Select options={GENDERS} value={form.jenis_kelamin} onChange={(v) => set("jenis_kelamin", String(v))} />
        </Field>
        <Field label="Jumlah Tanggungan *" htmlFor="muzakki-tanggungan" error={errors.jumlah_tanggungan}>
          <TextInput
            id="muzakki-tanggungan"
            inputMode="numeric"
            placeholder="0"
            value={form.jumlah_tanggungan}
            onChange={(e) => set("jumlah_tanggungan", threeDigits(e.target.value))}
          />
        </Field>
      </div>
      <Field label="Nomor HP (WhatsApp) *" htmlFor="muzakki-phone">
        <TextInput
          id="muzakki-phone"
          inputMode="tel"
          placeholder="08..."
          value={form.phone}
          onChange={(e) => {
            const raw = e.target.value;
            set("phone", phoneEdit(raw, phonePrefilled.current));
            phonePrefilled.current = phoneCleared(raw);
          }}
        />
        <InputError message={errors.phone} />
      </Field>
      <div className="grid grid-cols-5 gap-4">
        <Field label="Alamat" htmlFor="muzakki-alamat" className="col-span-3" error={errors.alamat}>
          <TextInput id="muzakki-alamat" placeholder="Jl. Mawar..." value={form.alamat} onChange={(e) => set("alamat", e.target.value)} />
        </Field>
        <Field label="RT" htmlFor="muzakki-rt" error={errors.rt}>
          <TextInput
            id="muzakki-rt"
            className="text-center"
            placeholder="00"
            value={form.rt}
            onChange={(e) => set("rt", threeDigits(e.target.value))}
          />
        </Field>
        <Field label="RW" htmlFor="muzakki-rw" error={errors.rw}>
          <TextInput
            id="muzakki-rw"
            className="text-center"
            placeholder="00"
            value={form.rw}
            onChange={(e) => set("rw", threeDigits(e.target.value))}
          />
        </Field>
      </div>
      <Field label="Status Keanggotaan *" error={errors.is_active}>
        <Select options={STATUSES} value={form.is_active ? "1" : "0"} onChange={(v) => set("is_active", String(v) === "1")} />
      </Field>
      <InputError message={errors.form} />
    </Drawer>
  );
}
