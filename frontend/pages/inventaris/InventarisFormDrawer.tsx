import { Drawer, Field, FormAlert, Select, TextArea, TextInput, failureText, inputClassName, stripBrackets, useRecordForm } from "../../ui";
import { useInventarisMutations } from "./hooks";
import { CATEGORY_OPTIONS, CONDITION_OPTIONS, SOURCE_OPTIONS, formFromItem, inventarisPayload, nextQuantity } from "./rules";
import type { InventoryItem } from "./types";

export interface InventarisFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  editingItem: InventoryItem | null;
}

export function InventarisFormDrawer({ isOpen, onClose, editingItem }: InventarisFormDrawerProps) {
  const { form, set, errors, drawer } = useRecordForm({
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
  const text = (key: "item_name" | "source_details" | "location" | "notes") => (value: string) => set(key, stripBrackets(value));

  return (
    <Drawer
      {...drawer}
      title={editingItem ? "Edit Data Barang" : "Catat Inventaris"}
      formId="inventaris-form"
      saveText="Simpan Data"
      savingText="Memproses..."
      browserChecks
    >
      <FormAlert message={errors.form} />
      <Field label="Nama Barang *" htmlFor="inventaris-name" error={errors.item_name}>
        <TextInput
          id="inventaris-name"
          required
          isFocused={isOpen}
          placeholder="Misal: Kipas Angin Dinding"
          value={form.item_name}
          onChange={(e) => text("item_name")(e.target.value)}
        />
      </Field>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        <Field label="Kategori *" error={errors.category}>
          <Select options={CATEGORY_OPTIONS} value={form.category} onChange={(v) => set("category", String(v))} />
        </Field>
        <Field label="Kondisi *" error={errors.condition}>
          <Select options={CONDITION_OPTIONS} value={form.condition} onChange={(v) => set("condition", String(v))} />
        </Field>
        <Field label="Jumlah *" htmlFor="inventaris-quantity" error={errors.quantity}>
          <input
            id="inventaris-quantity"
            type="number"
            min="1"
            required
            className={inputClassName}
            value={form.quantity}
            onChange={(e) => set("quantity", nextQuantity(e.target.value, form.quantity))}
          />
        </Field>
      </div>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        <Field label="Sumber *" error={errors.source}>
          <Select options={SOURCE_OPTIONS} value={form.source} onChange={(v) => set("source", String(v))} />
        </Field>
        <Field label="Keterangan Sumber" htmlFor="inventaris-source-details" error={errors.source_details}>
          <TextInput
            id="inventaris-source-details"
            placeholder="Misal: Bpk. H. Abdullah"
            value={form.source_details}
            onChange={(e) => text("source_details")(e.target.value)}
          />
        </Field>
      </div>
      <Field label="Lokasi Penyimpanan" htmlFor="inventaris-location" error={errors.location}>
        <TextInput
          id="inventaris-location"
          placeholder="Misal: Gudang Belakang"
          value={form.location}
          onChange={(e) => text("location")(e.target.value)}
        />
      </Field>
      <Field label="Keterangan / Catatan" htmlFor="inventaris-notes" error={errors.notes}>
        <TextArea
          id="inventaris-notes"
          rows={3}
          className="resize-none"
          placeholder="Tambahkan informasi detail jika perlu..."
          value={form.notes}
          onChange={(e) => text("notes")(e.target.value)}
        />
      </Field>
    </Drawer>
  );
}
