// A new cash-book entry: its kind first, then category, amount, method and note.
import clsx from "clsx";
import {
  Drawer,
  Field,
  InputError,
  RupiahInput,
  Select,
  formFields,
  refusalText,
  stripBrackets,
  useDrawerForm,
  type FieldErrors,
} from "../../ui";
import { useKasMutations } from "./hooks";
import {
  NEW_KAS_ENTRY,
  amountError,
  checkKasForm,
  formCategories,
  kasPayload,
  kasPaymentMethods,
  type KasForm,
  type KasType,
} from "./rules";

export interface KasFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
}

const KINDS: { value: Exclude<KasType, "">; label: string; chosen: string }[] = [
  {
    value: "in",
    label: "Pemasukan",
    chosen: "border-emerald-500 bg-emerald-50 text-emerald-700 dark:bg-emerald-500/10 dark:text-emerald-400",
  },
  { value: "out", label: "Pengeluaran", chosen: "border-red-500 bg-red-50 text-red-700 dark:bg-red-500/10 dark:text-red-400" },
];

export function KasFormDrawer({ isOpen, onClose }: KasFormDrawerProps) {
  const { store } = useKasMutations();
  const { form, set, setForm, errors, setErrors, drawer } = useDrawerForm<KasForm>({
    isOpen,
    initial: () => ({ ...NEW_KAS_ENTRY }),
    fill: () => ({ ...NEW_KAS_ENTRY }),
    check: checkKasForm,
    save: (f) => store.mutateAsync(kasPayload(f)),
    onSaved: onClose,
    // The error notice carries the failure in words; the form marks the field the server named, or
    // else says only that it was not saved.
    failure: (reason): FieldErrors => (refusalText(reason) ? {} : { amount: "Gagal menyimpan transaksi." }),
    // A kind or category message stays until the next opening; only a new amount clears its own.
    keepErrorsOnSave: true,
  });
  const noType = form.type === "";
  const field = formFields({ form, errors, set });

  const setAmount = (amount: number) => {
    set("amount", amount);
    setErrors((prev) => {
      const next = { ...prev };
      delete next.amount;
      const message = amountError(amount);
      if (message) next.amount = message;
      return next;
    });
  };

  return (
    <Drawer {...drawer} onClose={onClose} title="Catat Transaksi" formId="kas-form" saveText="Simpan Transaksi" browserChecks>
      <Field label="Jenis Transaksi *">
        <div className="grid grid-cols-2 gap-3">
          {KINDS.map((k) => (
            <button
              key={k.value}
              type="button"
              aria-pressed={form.type === k.value}
              onClick={() => setForm((f) => ({ ...f, type: k.value, category: "" }))}
              className={clsx(
                "rounded-2xl border px-4 py-3 text-sm font-semibold transition",
                form.type === k.value
                  ? k.chosen
                  : "border-slate-200 text-slate-600 hover:border-slate-300 dark:border-slate-700 dark:text-slate-300",
              )}
            >
              {k.label}
            </button>
          ))}
        </div>
        <InputError message={errors.type} />
      </Field>
      <Field label="Kategori *">
        <Select
          options={formCategories(form.type)}
          value={form.category}
          onChange={(v) => set("category", String(v))}
          placeholder="Pilih Jenis Transaksi Dahulu"
          disabled={noType}
          error={errors.category}
        />
        <InputError message={errors.category} />
      </Field>
      <Field label="Nominal (Rp) *" htmlFor="kas-amount">
        <RupiahInput id="kas-amount" value={form.amount} onValueChange={setAmount} disabled={noType} isError={Boolean(errors.amount)} />
        <div className="flex items-start justify-between gap-3">
          <InputError message={errors.amount} />
          <span className={clsx("ml-auto text-xs", errors.amount ? "text-red-500" : "text-slate-400")}>*maks Rp. 999.999.999</span>
        </div>
      </Field>
      {field.select("payment_method", { label: "Metode Pembayaran", options: kasPaymentMethods, disabled: noType })}
      {field.area("notes", {
        maxLength: 500,
        label: "Keterangan *",
        id: "kas-notes",
        rows: 3,
        required: true,
        disabled: noType,
        placeholder: "Contoh: Infaq Hamba Allah, Bayar Listrik Bulan Juni",
        edit: stripBrackets,
      })}
    </Drawer>
  );
}
