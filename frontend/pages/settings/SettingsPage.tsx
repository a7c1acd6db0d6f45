import { useEffect, useReducer, useState, type FormEvent } from "react";
import { useNavigate } from "react-router";
import { Building2, Calculator, ChevronLeft, Loader2, MapPin, Phone, Save } from "lucide-react";
import { compactPhone, ErrorState, InputError, InputLabel, PageHeader, PrimaryButton, SecondaryButton, TextInput } from "../../ui";
import { readSettings, settingsFormReducer, startState, type SettingsData } from "./form";
import { fieldRefusals, useSettings, useUpdateSettings } from "./hooks";

function Section({
  icon: Icon,
  title,
  line,
  children,
}: {
  icon: typeof Building2;
  title: string;
  line: string;
  children: React.ReactNode;
}) {
  return (
    <section className="rounded-3xl border border-slate-200 bg-white p-6 shadow-sm dark:border-slate-800 dark:bg-slate-900">
      <div className="mb-5 flex items-start gap-3">
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-2xl bg-emerald-50 text-emerald-600 dark:bg-emerald-500/10">
          <Icon className="h-5 w-5" />
        </span>
        <div>
          <h2 className="text-base font-bold text-slate-900 dark:text-slate-100">{title}</h2>
          <p className="text-sm text-slate-500 dark:text-slate-400">{line}</p>
        </div>
      </div>
      {children}
    </section>
  );
}

// The host's own text ("Gagal memuat pengaturan (Offline & No Cache)") says what went wrong.
function loadFailure(reason: unknown): string {
  if (typeof reason === "string" && reason) return reason;
  return "Pengaturan masjid tidak dapat dimuat. Periksa koneksi Anda dan coba lagi.";
}

export function SettingsPage() {
  const navigate = useNavigate();
  const settings = useSettings();
  const { update } = useUpdateSettings();
  const [form, dispatch] = useReducer(settingsFormReducer, startState);
  const [saving, setSaving] = useState(false);
  // The server's reason for each field it refused, shown under the field until the field is edited.
  const [errors, setErrors] = useState<Partial<Record<keyof SettingsData, string>>>({});

  const record = readSettings(settings.data);
  const loadedAt = settings.dataUpdatedAt;
  useEffect(() => {
    if (record) dispatch({ type: "loaded", record, at: loadedAt });
    // A new answer is a new object; the reducer ignores one equal to what the form holds.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [settings.data]);

  const change = (key: keyof SettingsData) => (e: { target: { value: string } }) => {
    dispatch({ type: "edit", key, value: e.target.value });
    setErrors(({ [key]: _edited, ...rest }) => rest);
  };
  // The field's error under it, tied to the control for assistive technology.
  const refusal = (key: keyof SettingsData) => ({
    "aria-invalid": errors[key] ? true : undefined,
    "aria-describedby": errors[key] ? `${key}-error` : undefined,
  });
  const errorOf = (key: keyof SettingsData) => <InputError id={`${key}-error`} message={errors[key]} className="mt-1.5" />;

  async function onSubmit(e: FormEvent) {
    e.preventDefault();
    if (saving) return;
    setSaving(true);
    setErrors({});
    // The number is sent, and then shown, without the spaces and dashes that only group its digits.
    const phone = compactPhone(form.values.contact_phone);
    if (phone !== form.values.contact_phone) dispatch({ type: "edit", key: "contact_phone", value: phone });
    const payload = { ...form.values, contact_phone: phone };
    const startedAt = Date.now();
    try {
      await update.mutateAsync(payload);
      dispatch({ type: "saved", payload, startedAt });
    } catch (reason) {
      // The fields the server refused show its reason; any other failure has had the write's own
      // notice, which a second one would only repeat.
      setErrors(fieldRefusals(reason));
    } finally {
      setSaving(false);
    }
  }

  const header = (
    <PageHeader title="Pengaturan" description="Kelola profil masjid dan parameter dasar aplikasi.">
      <SecondaryButton onClick={() => navigate(-1)}>
        <ChevronLeft className="h-4 w-4" />
        Kembali
      </SecondaryButton>
    </PageHeader>
  );

  // The form appears only with the real record: defaults saved in its place would overwrite the
  // settings on the server.
  let body;
  if (!form.loaded && (settings.isPending || settings.isFetching || record)) {
    body = (
      <div className="flex items-center justify-center rounded-3xl bg-white p-16 dark:bg-slate-900" data-testid="settings-loading">
        <Loader2 className="h-8 w-8 animate-spin text-emerald-600" />
      </div>
    );
  } else if (!form.loaded) {
    body = <ErrorState title="Gagal Memuat Pengaturan" message={loadFailure(settings.error)} onRetry={() => void settings.refetch()} />;
  } else {
    const v = form.values;
    body = (
      <form onSubmit={onSubmit} className="flex flex-col gap-6">
        <Section
          icon={Building2}
          title="Profil Masjid Utama"
          line="Informasi ini akan ditampilkan di kop laporan dan kuitansi resmi masjid."
        >
          <div className="grid gap-5 md:grid-cols-2">
            <div>
              <InputLabel htmlFor="masjid_name" value="Nama Masjid" />
              <TextInput
                id="masjid_name"
                maxLength={150}
                value={v.masjid_name}
                onChange={change("masjid_name")}
                placeholder="Contoh: Masjid Al-Ikhlas"
                className="mt-1"
                {...refusal("masjid_name")}
              />
              {errorOf("masjid_name")}
            </div>
            <div>
              <InputLabel htmlFor="contact_phone" value="Kontak DKM" />
              <div className="relative mt-1">
                <Phone className="pointer-events-none absolute left-4 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-400" />
                <TextInput
                  id="contact_phone"
                  maxLength={20}
                  value={v.contact_phone}
                  onChange={change("contact_phone")}
                  placeholder="0812..."
                  className="pl-10"
                  {...refusal("contact_phone")}
                />
              </div>
              {errorOf("contact_phone")}
            </div>
            <div className="md:col-span-2">
              <InputLabel htmlFor="masjid_address" value="Alamat Lengkap" />
              <div className="relative mt-1">
                <MapPin className="pointer-events-none absolute left-4 top-3.5 h-4 w-4 text-slate-400" />
                <textarea
                  id="masjid_address"
                  maxLength={500}
                  value={v.masjid_address}
                  onChange={change("masjid_address")}
                  placeholder="Masukkan alamat lengkap masjid..."
                  className="min-h-[100px] w-full resize-none rounded-2xl border border-slate-200 bg-white py-2.5 pl-10 pr-4 text-sm text-slate-900 outline-none transition placeholder:text-slate-400 focus:border-emerald-500 focus:ring-2 focus:ring-emerald-500/20 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100"
                  {...refusal("masjid_address")}
                />
              </div>
              {errorOf("masjid_address")}
            </div>
          </div>
        </Section>
        <Section icon={Calculator} title="Parameter Keuangan" line="Pengaturan khusus variabel keuangan dan acuan kalkulator zakat.">
          <InputLabel htmlFor="zakat_fitrah_amount" value="Ketetapan Zakat Fitrah (Rp/Jiwa)" />
          <div className="relative mt-1 md:max-w-sm">
            <span className="pointer-events-none absolute left-4 top-1/2 -translate-y-1/2 text-sm font-bold text-slate-400">Rp</span>
            <TextInput
              id="zakat_fitrah_amount"
              type="number"
              value={v.zakat_fitrah_amount}
              onChange={change("zakat_fitrah_amount")}
              className="pl-11"
              {...refusal("zakat_fitrah_amount")}
            />
          </div>
          {errorOf("zakat_fitrah_amount")}
          <p className="mt-2 text-xs text-slate-500 dark:text-slate-400">Acuan standar beras/uang untuk 1 jiwa per tahun.</p>
        </Section>
        <div className="flex justify-end gap-3">
          <SecondaryButton onClick={() => navigate(-1)}>Batal</SecondaryButton>
          <PrimaryButton type="submit" disabled={saving}>
            {saving ? (
              "Menyimpan..."
            ) : (
              <>
                <Save className="h-4 w-4" />
                Simpan Perubahan
              </>
            )}
          </PrimaryButton>
        </div>
      </form>
    );
  }

  return (
    <div className="flex flex-col gap-6">
      {header}
      {body}
    </div>
  );
}
