import { Drawer, Field, InputError, Select, TextInput, failureText, useRecordForm } from "../../../ui";
import { useMustahiqMutations } from "../shared/hooks";
import { ashnafOptions, mustahiqPayload, NEW_MUSTAHIQ, type MustahiqForm } from "../shared/rules";
import type { Mustahiq } from "../shared/types";

export interface MustahiqFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  mustahiq?: Mustahiq | null;
}

function formOf(m: Mustahiq | null): MustahiqForm {
  if (!m) return { ...NEW_MUSTAHIQ };
  return { name: m.name || "", ashnaf: m.ashnaf || "miskin", description: m.description || "", address: m.address || "" };
}

export function MustahiqFormDrawer({ isOpen, onClose, mustahiq }: MustahiqFormDrawerProps) {
  const { form, set, errors, drawer } = useRecordForm({
    isOpen,
    onClose,
    record: mustahiq,
    formOf,
    payload: mustahiqPayload,
    writes: useMustahiqMutations(mustahiq?.id),
    failure: (reason) => ({ form: failureText(reason, "Gagal menyimpan data.") }),
  });

  return (
    <Drawer {...drawer} title={mustahiq ? "Edit Mustahiq" : "Daftarkan Mustahiq"} formId="mustahiq-form" saveText="Simpan Data">
      <Field label="Nama Lengkap *" htmlFor="mustahiq-name" error={errors.name}>
        <TextInput
          id="mustahiq-name"
          value={form.name}
          isFocused={isOpen}
          placeholder="Contoh: Siti Aminah"
          onChange={(e) => set("name", e.target.value)}
        />
      </Field>
      <Field label="Kategori Ashnaf *" error={errors.ashnaf}>
        <Select options={ashnafOptions} value={form.ashnaf} onChange={(v) => set("ashnaf", String(v))} />
      </Field>
      <Field label="Alamat *" htmlFor="mustahiq-address" error={errors.address}>
        <TextInput
          id="mustahiq-address"
          placeholder="Jl. Anggrek..."
          value={form.address}
          onChange={(e) => set("address", e.target.value)}
        />
      </Field>
      <Field label="Keterangan (Opsional)" htmlFor="mustahiq-description" error={errors.description}>
        <TextInput
          id="mustahiq-description"
          placeholder="Keterangan tambahan..."
          value={form.description}
          onChange={(e) => set("description", e.target.value)}
        />
      </Field>
      <InputError message={errors.form} />
    </Drawer>
  );
}
