import { Drawer, InputError, failureText, formFields, useRecordForm } from "../../../ui";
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

  const field = formFields({ form, errors, set });

  return (
    <Drawer {...drawer} title={mustahiq ? "Edit Mustahiq" : "Daftarkan Mustahiq"} formId="mustahiq-form" saveText="Simpan Data">
      {field.text("name", {
        maxLength: 150,
        label: "Nama Lengkap *",
        id: "mustahiq-name",
        isFocused: isOpen,
        placeholder: "Contoh: Siti Aminah",
      })}
      {field.select("ashnaf", { label: "Kategori Ashnaf *", options: ashnafOptions })}
      {field.text("address", { maxLength: 500, label: "Alamat *", id: "mustahiq-address", placeholder: "Jl. Anggrek..." })}
      {field.text("description", {
        maxLength: 500,
        label: "Keterangan (Opsional)",
        id: "mustahiq-description",
        placeholder: "Keterangan tambahan...",
      })}
      <InputError message={errors.form} />
    </Drawer>
  );
}
