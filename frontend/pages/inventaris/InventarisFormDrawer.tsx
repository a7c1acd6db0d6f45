import { RecordFormDrawer, failureText, formFields, stripBrackets, useRecordForm } from "../../ui";
import { useInventarisMutations } from "./hooks";
import { CATEGORY_OPTIONS, CONDITION_OPTIONS, SOURCE_OPTIONS, formFromItem, inventarisPayload, nextQuantity } from "./rules";
import type { InventoryItem } from "./types";

export interface InventarisFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  editingItem: InventoryItem | null;
}

export function InventarisFormDrawer({ isOpen, onClose, editingItem }: InventarisFormDrawerProps) {
  const recordForm = useRecordForm({
    isOpen,
    onClose,
    record: editingItem,
    formOf: formFromItem,
    payload: inventarisPayload,
    writes: useInventarisMutations(editingItem?.id),
    failure: (reason) => {
      console.error("Gagal menyimpan data:", reason);
      return { form: failureText(reason, "Gagal menyimpan data inventaris.") };
    },
  });
  const { form } = recordForm;
  const field = formFields(recordForm);

  return (
    <RecordFormDrawer
      form={recordForm}
      editing={Boolean(editingItem)}
      titles={{ create: "Catat Inventaris", edit: "Edit Data Barang" }}
      formId="inventaris-form"
      saveText="Simpan Data"
      savingText="Memproses..."
    >
      {field.text("item_name", {
        maxLength: 150,
        label: "Nama Barang *",
        id: "inventaris-name",
        required: true,
        isFocused: isOpen,
        placeholder: "Misal: Kipas Angin Dinding",
        edit: stripBrackets,
      })}
      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        {field.select("category", { label: "Kategori *", options: CATEGORY_OPTIONS })}
        {field.select("condition", { label: "Kondisi *", options: CONDITION_OPTIONS })}
        {field.input("quantity", {
          label: "Jumlah *",
          id: "inventaris-quantity",
          type: "number",
          min: "1",
          required: true,
          edit: (typed) => nextQuantity(typed, form.quantity),
        })}
      </div>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        {field.select("source", { label: "Sumber *", options: SOURCE_OPTIONS })}
        {field.text("source_details", {
          maxLength: 255,
          label: "Keterangan Sumber",
          id: "inventaris-source-details",
          placeholder: "Misal: Bpk. H. Abdullah",
          edit: stripBrackets,
        })}
      </div>
      {field.text("location", {
        maxLength: 150,
        label: "Lokasi Penyimpanan",
        id: "inventaris-location",
        placeholder: "Misal: Gudang Belakang",
        edit: stripBrackets,
      })}
      {field.area("notes", {
        maxLength: 1000,
        label: "Keterangan / Catatan",
        id: "inventaris-notes",
        rows: 3,
        className: "resize-none",
        placeholder: "Tambahkan informasi detail jika perlu...",
        edit: stripBrackets,
      })}
    </RecordFormDrawer>
  );
}
