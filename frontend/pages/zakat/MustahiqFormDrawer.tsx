import { useEffect, useState, type FormEvent } from "react";
import { InputError, Select, TextInput } from "../../ui";
import { ZakatDrawer } from "./frame";
import { Field } from "./fields";
import { useMustahiqMutations } from "./hooks";
import { ashnafOptions, mustahiqPayload, NEW_MUSTAHIQ, type MustahiqForm } from "./rules";
import type { Mustahiq } from "./types";

export interface MustahiqFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  mustahiq?: Mustahiq | null;
}

function formOf(m: Mustahiq | null | undefined): MustahiqForm {
  if (!m) return { ...NEW_MUSTAHIQ };
  return { name: m.name || "", ashnaf: m.ashnaf || "miskin", description: m.description || "", address: m.address || "" };
}

export function MustahiqFormDrawer({ isOpen, onClose, mustahiq }: MustahiqFormDrawerProps) {
  const [form, setForm] = useState<MustahiqForm>(NEW_MUSTAHIQ);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [saving, setSaving] = useState(false);
  const { store, update } = useMustahiqMutations(mustahiq?.id);

  useEffect(() => {
    if (!isOpen) return;
    setErrors({});
    setSaving(false);
    setForm(formOf(mustahiq));
  }, [isOpen, mustahiq]);

  const set = <K extends keyof MustahiqForm>(key: K, value: MustahiqForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  async function submit(e: FormEvent<HTMLFormElement>) {
    e.preventDefault();
    if (saving) return;
    setSaving(true);
    setErrors({});
    try {
      await (mustahiq ? update : store).mutateAsync(mustahiqPayload(form));
      onClose();
    } catch (reason) {
      setErrors({ form: typeof reason === "string" ? reason : "Gagal menyimpan data." });
    } finally {
      setSaving(false);
    }
  }

  return (
    <ZakatDrawer
      isOpen={isOpen}
      onClose={onClose}
      title={mustahiq ? "Edit Mustahiq" : "Daftarkan Mustahiq"}
      formId="mustahiq-form"
      saveText="Simpan Data"
      saving={saving}
      onSubmit={submit}
    >
      <Field label="Nama Lengkap *" htmlFor="mustahiq-name">
        <TextInput id="mustahiq-name" value={form.name} isFocused={isOpen} placeholder="Contoh: Siti Aminah" onChange={(e) => set("name", e.target.value)} />
      </Field>
      <Field label="Kategori Ashnaf *">
        <Select options={ashnafOptions} value={form.ashnaf} onChange={(v) => set("ashnaf", String(v))} />
      </Field>
      <Field label="Alamat *" htmlFor="mustahiq-address">
        <TextInput id="mustahiq-address" placeholder="Jl. Anggrek..." value={form.address} onChange={(e) => set("address", e.target.value)} />
      </Field>
      <Field label="Keterangan (Opsional)" htmlFor="mustahiq-description">
        <TextInput
          id="mustahiq-description"
          placeholder="Keterangan tambahan..."
          value={form.description}
          onChange={(e) => set("description", e.target.value)}
        />
      </Field>
      <InputError message={errors.form} />
    </ZakatDrawer>
  );
}
