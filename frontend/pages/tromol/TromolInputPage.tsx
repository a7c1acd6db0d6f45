import { useState, type FormEvent } from "react";
import { Link, useLocation } from "react-router";
import { ArrowRight, Box, CheckCircle2, ChevronLeft, RefreshCw } from "lucide-react";
import { useAuth } from "../../lib/auth/AuthContext";
import { formatRupiah, parseDigits } from "../../ui";
import { defaultTromolBox, type TromolBox } from "./boxes";
import { useTromolWrites } from "./hooks";

/** The box handed over in the navigation state, when it has the shape of one. */
function boxFromState(state: unknown): TromolBox | null {
  if (typeof state !== "object" || state === null) return null;
  const box = (state as { tromolBox?: unknown }).tromolBox;
  if (typeof box !== "object" || box === null) return null;
  const b = box as Partial<TromolBox>;
  if (typeof b.id !== "string" || typeof b.name !== "string") return null;
  return { ...defaultTromolBox, ...b };
}

export function TromolInputPage({ tromolBox }: { tromolBox?: TromolBox }) {
  const location = useLocation();
  const { user } = useAuth();
  const box = tromolBox ?? boxFromState(location.state) ?? defaultTromolBox;
  const { input } = useTromolWrites();

  const [amount, setAmount] = useState(0);
  const [shown, setShown] = useState("");
  const [error, setError] = useState("");
  const [processing, setProcessing] = useState(false);
  const [done, setDone] = useState(false);

  function onChange(text: string) {
    const value = parseDigits(text);
    setAmount(value);
    setShown(value === 0 ? "" : formatRupiah(value));
  }

  async function onSubmit(e: FormEvent) {
    e.preventDefault();
    if (processing || amount <= 0) return;
    if (!box.id) {
      setError("Kotak tromol tidak valid.");
      return;
    }
    setError("");
    setProcessing(true);
    try {
      await input.mutateAsync({ id: box.id, amount });
      setDone(true);
      setShown("");
    } catch {
      setError("Gagal menyimpan data");
    } finally {
      setProcessing(false);
    }
  }

  // One count gives one record: the next count starts from an empty field.
  function again() {
    setDone(false);
    setAmount(0);
    setShown("");
    setError("");
  }

  if (done) {
    return (
      <div className="flex h-full w-full flex-col items-center justify-center gap-5 bg-emerald-50 p-6 text-center dark:bg-emerald-950/30">
        <CheckCircle2 className="h-24 w-24 text-emerald-500" />
        <h1 className="text-3xl font-extrabold text-slate-900 dark:text-slate-100">Alhamdulillah!</h1>
        <p className="text-base text-slate-600 dark:text-slate-300">
          Infaq Tromol <strong>{box.name}</strong> berhasil dicatat.
        </p>
        <div className="flex flex-col gap-3 sm:flex-row">
          {/* The form and its focused field are gone: the focus goes to the next step, not the page's body. */}
          <button
            type="button"
            autoFocus
            onClick={again}
            className="inline-flex items-center justify-center gap-2 rounded-2xl bg-emerald-600 px-6 py-3 text-sm font-bold text-white hover:bg-emerald-700"
          >
            <RefreshCw className="h-4 w-4" />
            Input Lagi
          </button>
          <Link
            to="/dashboard"
            className="inline-flex items-center justify-center rounded-2xl border border-emerald-200 bg-white px-6 py-3 text-sm font-bold text-emerald-700 hover:bg-emerald-50 dark:border-emerald-800 dark:bg-slate-900"
          >
            Ke Dashboard
          </Link>
        </div>
      </div>
    );
  }

  const fieldText = shown || (amount !== 0 ? formatRupiah(amount) : "");
  return (
    <form onSubmit={onSubmit} className="flex h-full w-full flex-col bg-slate-50 dark:bg-slate-950">
      <header className="flex items-center gap-4 border-b border-slate-200 bg-white px-6 py-5 dark:border-slate-800 dark:bg-slate-900">
        <span className="flex h-12 w-12 shrink-0 items-center justify-center rounded-2xl bg-blue-50 text-blue-600 dark:bg-blue-500/10">
          <Box className="h-6 w-6" />
        </span>
        <div className="min-w-0 flex-1">
          <h1 className="break-words text-lg font-bold text-slate-900 dark:text-slate-100">{box.name}</h1>
          <p className="flex items-center gap-2 text-sm text-slate-500">
            <span className="h-2 w-2 rounded-full bg-emerald-500" />
            {box.location || "Lokasi tidak spesifik"}
          </p>
        </div>
        <p className="text-sm font-semibold text-slate-600 dark:text-slate-300">{user?.name ? `Petugas: ${user.name}` : "Petugas"}</p>
        {/* The page has no frame around it: without this link the only way out would be a count. */}
        <Link
          to="/tromol"
          className="inline-flex items-center gap-1 rounded-2xl border border-slate-200 px-3 py-2 text-sm font-bold text-slate-600 hover:bg-slate-50 dark:border-slate-700 dark:text-slate-300 dark:hover:bg-slate-800"
        >
          <ChevronLeft className="h-4 w-4" />
          Kembali
        </Link>
      </header>
      <div className="flex flex-1 flex-col items-center justify-center gap-4 px-6">
        <label htmlFor="amount" className="text-sm font-bold uppercase tracking-wide text-slate-500">
          Masukkan Jumlah Uang di Kotak
        </label>
        <input
          id="amount"
          inputMode="numeric"
          autoFocus
          autoComplete="off"
          placeholder="Rp 0"
          value={fieldText}
          onChange={(e) => onChange(e.target.value)}
          className="w-full max-w-xl rounded-3xl border border-slate-200 bg-white px-6 py-5 text-center text-4xl font-extrabold text-slate-900 outline-none focus:border-emerald-500 focus:ring-4 focus:ring-emerald-500/20 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100"
        />
        {error ? (
          <p className="text-center text-sm font-semibold text-red-600" role="alert">
            {error}
          </p>
        ) : null}
        <button
          type="submit"
          disabled={processing || amount <= 0}
          className="inline-flex w-full max-w-xl items-center justify-center gap-2 rounded-3xl bg-emerald-600 px-6 py-4 text-base font-bold text-white transition hover:bg-emerald-700 disabled:cursor-not-allowed disabled:opacity-50"
        >
          {processing ? "Menyimpan..." : "Simpan Data"}
          {processing ? null : <ArrowRight className="h-5 w-5" />}
        </button>
      </div>
      <p className="pb-6 text-center text-xs text-slate-400">Pastikan jumlah uang sesuai dengan fisik.</p>
    </form>
  );
}
