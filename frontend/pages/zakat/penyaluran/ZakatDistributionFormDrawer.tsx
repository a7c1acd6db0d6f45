import { Drawer, Field, InputError, formFields } from "../../../ui";
import { ZakatTypeButtons } from "../shared/fields";
import { useZakatDistributionMutations } from "../shared/hooks";
import { distributionPayload, NEW_DISTRIBUTION, PAYMENT_CHANNELS, recipientLabel, type DistributionForm } from "../shared/rules";
import type { SimpleMustahiq } from "../shared/types";
import { useTransactionForm } from "../shared/useTransactionForm";

export interface ZakatDistributionFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  mustahiqs: SimpleMustahiq[];
}

const incomplete = (f: DistributionForm) => !f.mustahiq_profile_id || f.amount === "";

export function ZakatDistributionFormDrawer({ isOpen, onClose, mustahiqs }: ZakatDistributionFormDrawerProps) {
  const { store } = useZakatDistributionMutations();
  const { form, set, errors, drawer } = useTransactionForm<DistributionForm>(NEW_DISTRIBUTION, {
    isOpen,
    check: (f) => (incomplete(f) ? {} : null),
    save: (f) => store.mutateAsync(distributionPayload(f)),
    onSaved: onClose,
  });

  const field = formFields({ form, errors, set });
  const recipientOptions = [
    { value: "", label: "-- Pilih Mustahiq --" },
    ...mustahiqs.map((m) => ({ value: m.id, label: recipientLabel(m.name, m.ashnaf) })),
  ];

  return (
    <Drawer
      {...drawer}
      onClose={onClose}
      title="Catat Penyaluran Zakat"
      formId="zakat-distribution-form"
      saveText="Simpan Penyaluran"
      submitDisabled={incomplete(form)}
    >
      {field.select("mustahiq_profile_id", { label: "Penerima (Mustahiq) *", options: recipientOptions })}
      <Field label="Jenis Zakat yang Disalurkan *" error={errors.type}>
        <ZakatTypeButtons value={form.type} onChange={(t) => set("type", t)} />
      </Field>
      {field.input("amount", {
        label: "Jumlah Penyaluran (Nominal) *",
        id: "distribution-amount",
        type: "number",
        min: 0,
        placeholder: "Rp 0",
      })}
      <div className="grid grid-cols-2 gap-4">
        {field.input("effective_date", { label: "Tanggal Salur *", id: "distribution-date", type: "date" })}
        {field.select("payment_channel_id", { label: "Metode Penyaluran *", options: PAYMENT_CHANNELS })}
      </div>
      {field.area("notes", {
        maxLength: 2000,
        label: "Keterangan / Notes",
        id: "distribution-notes",
        rows: 3,
        placeholder: "Misal: Bantuan sembako ramadhan...",
      })}
      <InputError message={errors.form} />
    </Drawer>
  );
}
