import { useEffect, useRef, useState } from "react";
import { Calculator } from "lucide-react";
import clsx from "clsx";
import { Drawer, Field, InputError, formFields, inputClassName as numberInput } from "../../../ui";
import { ZakatTypeButtons } from "../shared/fields";
import { useZakatReceiptMutations } from "../shared/hooks";
import { fitrahTotal, groupDigits, NEW_RECEIPT, PAYMENT_CHANNELS, receiptPayload, type ReceiptForm, type ZakatType } from "../shared/rules";
import type { SimpleMuzakki } from "../shared/types";
import { useTransactionForm } from "../shared/useTransactionForm";

export interface ZakatReceiptFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  muzakkis: SimpleMuzakki[];
}

export function ZakatReceiptFormDrawer({ isOpen, onClose, muzakkis }: ZakatReceiptFormDrawerProps) {
  const [calculating, setCalculating] = useState(false);
  const [result, setResult] = useState<number | null>(null);
  // Bumped whenever a held or awaited result stops matching the form: a late answer for an
  // amount no longer entered is dropped.
  const calcRound = useRef(0);
  const { store, calculateMaal } = useZakatReceiptMutations();

  const dropResult = () => {
    calcRound.current += 1;
    setResult(null);
  };

  const { form, set, errors, drawer } = useTransactionForm<ReceiptForm>(NEW_RECEIPT, {
    isOpen,
    check: (f) => (f.muzakki_contact_id ? null : {}),
    save: (f) => store.mutateAsync(receiptPayload(f)),
    onSaved: () => {
      dropResult();
      onClose();
    },
  });

  useEffect(() => {
    if (isOpen) dropResult();
  }, [isOpen]);

  const setType = (type: ZakatType) => {
    if (type !== form.type) dropResult();
    set("type", type);
  };
  const setAmount = (amount: string) => {
    dropResult();
    set("amount", amount);
  };

  async function calculate() {
    const round = ++calcRound.current;
    setCalculating(true);
    try {
      const amount = await calculateMaal.mutateAsync(form.amount);
      if (round === calcRound.current) setResult(amount);
    } catch (err) {
      console.error("Zakat maal calculation failed", err);
    } finally {
      setCalculating(false);
    }
  }

  const field = formFields({ form, errors, set });
  const payerOptions = [{ value: "", label: "-- Pilih Muzakki --" }, ...muzakkis.map((m) => ({ value: m.id, label: m.name }))];

  return (
    <Drawer
      {...drawer}
      onClose={onClose}
      title="Catat Penerimaan Zakat"
      formId="zakat-receipt-form"
      saveText="Simpan Penerimaan"
      submitDisabled={!form.muzakki_contact_id}
    >
      <Field label="Jenis Zakat *" error={errors.type}>
        <ZakatTypeButtons value={form.type} onChange={setType} />
      </Field>
      {field.select("muzakki_contact_id", { label: "Nama Muzakki *", options: payerOptions })}
      {form.type === "fitrah" ? (
        <div className="rounded-2xl bg-slate-50 p-4 dark:bg-slate-800/60">
          <div className="grid grid-cols-2 gap-4">
            {field.input("jiwa", { label: "Jumlah Jiwa *", id: "receipt-jiwa", type: "number", min: 0 })}
            {field.input("nominal_per_jiwa", { label: "Harga Beras/Jiwa *", id: "receipt-nominal", type: "number", min: 0 })}
          </div>
          <p className="mt-3 flex justify-between text-sm" data-testid="fitrah-total">
            <span className="text-slate-500">Total Zakat Fitrah:</span>
            <b className="text-emerald-700 dark:text-emerald-400">Rp {groupDigits(fitrahTotal(form))}</b>
          </p>
        </div>
      ) : (
        <div className="rounded-2xl bg-slate-50 p-4 dark:bg-slate-800/60">
          <Field label="Harta / Basis Zakat Maal *" htmlFor="receipt-amount" error={errors.amount}>
            <div className="relative">
              <input
                id="receipt-amount"
                type="number"
                min={0}
                className={clsx(numberInput, "pr-12")}
                placeholder="Masukkan total harta..."
                value={form.amount}
                onChange={(e) => setAmount(e.target.value)}
              />
              <button
                type="button"
                aria-label="Hitung Zakat Maal"
                title="Hitung Zakat Maal"
                disabled={calculating || form.amount === ""}
                onClick={() => void calculate()}
                className="absolute inset-y-1 right-1 flex w-10 items-center justify-center rounded-xl text-emerald-600 hover:bg-emerald-50 dark:hover:bg-emerald-500/10 disabled:cursor-not-allowed disabled:opacity-40"
              >
                <Calculator className={clsx("h-4 w-4", calculating && "animate-spin")} />
              </button>
            </div>
          </Field>
          {result !== null ? (
            <p className="mt-3 flex justify-between text-sm" data-testid="maal-result">
              <span className="text-slate-500">Zakat Maal (2.5%):</span>
              <b className="text-emerald-700 dark:text-emerald-400">Rp {groupDigits(result)}</b>
            </p>
          ) : null}
        </div>
      )}
      <div className="grid grid-cols-2 gap-4">
        {field.input("effective_date", { label: "Tanggal Terima *", id: "receipt-date", type: "date" })}
        {field.select("payment_channel_id", { label: "Metode Pembayaran *", options: PAYMENT_CHANNELS })}
      </div>
      {field.area("notes", { maxLength: 2000, label: "Catatan Tambahan", id: "receipt-notes", rows: 3, placeholder: "Opsional..." })}
      <InputError message={errors.form} />
    </Drawer>
  );
}
