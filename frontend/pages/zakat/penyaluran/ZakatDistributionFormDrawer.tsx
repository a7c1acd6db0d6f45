import { Drawer, Field, InputError, inputClassName, Select, TextArea } from "../../../ui";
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
      <Field label="Penerima (Mustahiq) *" error={errors.mustahiq_profile_id}>
        <Select options={recipientOptions} value={form.mustahiq_profile_id} onChange={(v) => set("mustahiq_profile_id", String(v))} />
      </Field>
      <Field label="Jenis Zakat yang Disalurkan *" error={errors.type}>
        <ZakatTypeButtons value={form.type} onChange={(t) => set("type", t)} />
      </Field>
      <Field label="Jumlah Penyaluran (Nominal) *" htmlFor="distribution-amount" error={errors.amount}>
        <input
          id="distribution-amount"
          type="number"
          min={0}
          className={inputClassName}
          placeholder="Rp 0"
          value={form.amount}
          onChange={(e) => set("amount", e.target.value)}
        />
      </Field>
      <div className="grid grid-cols-2 gap-4">
        <Field label="Tanggal Salur *" htmlFor="distribution-date" error={errors.effective_date}>
          <input
            id="distribution-date"
            type="date"
            className={inputClassName}
            value={form.effective_date}
            onChange={(e) => set("effective_date", e.target.value)}
          />
        </Field>
        <Field label="Metode Penyaluran *" error={errors.payment_channel_id}>
          <Select options={PAYMENT_CHANNELS} value={form.payment_channel_id} onChange={(v) => set("payment_channel_id", String(v))} />
        </Field>
      </div>
      <Field label="Keterangan / Notes" htmlFor="distribution-notes" error={errors.notes}>
        <TextArea
          id="distribution-notes"
          rows={3}
          placeholder="Misal: Bantuan sembako ramadhan..."
          value={form.notes}
          onChange={(e) => set("notes", e.target.value)}
        />
      </Field>
      <InputError message={errors.form} />
    </Drawer>
  );
}
