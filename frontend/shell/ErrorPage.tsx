import { Link } from "react-router";

const texts: Record<number, { title: string; message: string }> = {
  503: {
    title: "Layanan Tidak Tersedia",
    message: "Maaf, layanan kami sedang dalam pemeliharaan. Silakan coba kembali beberapa saat lagi.",
  },
  500: {
    title: "Kesalahan Server",
    message: "Oops, terjadi kesalahan internal pada server kami. Tim teknis sedang meninjaunya.",
  },
  404: {
    title: "Halaman Tidak Ditemukan",
    message: "Maaf, halaman atau rute yang Anda tuju tidak dapat kami temukan.",
  },
  403: {
    title: "Akses Ditolak",
    message: "Maaf, Anda tidak memiliki izin yang cukup untuk mengakses halaman ini.",
  },
};

const unknown = { title: "Terjadi Kesalahan", message: "Terjadi kesalahan sistem yang tidak diketahui." };

export function ErrorPage({ status = 404 }: { status?: number }) {
  const { title, message } = texts[status] ?? unknown;
  return (
    <div className="flex h-full min-h-full flex-col items-center justify-center bg-slate-50 px-6">
      <div className="select-none text-[120px] font-bold leading-none tracking-tighter text-slate-200">{status}</div>
      <div className="-mt-12 w-full max-w-md rounded-3xl border border-slate-200 bg-white/70 p-8 text-center backdrop-blur">
        <h1 className="text-xl font-bold text-slate-900">{title}</h1>
        <p className="mt-2 text-sm text-slate-500">{message}</p>
        <Link to="/" className="mt-6 inline-block rounded-xl bg-emerald-600 px-5 py-2.5 text-sm font-bold text-white hover:bg-emerald-500">
          Kembali ke Beranda
        </Link>
      </div>
    </div>
  );
}
