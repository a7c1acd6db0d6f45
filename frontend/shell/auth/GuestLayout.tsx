import type { ReactNode } from "react";
import { WifiOff } from "lucide-react";
import clsx from "clsx";
import { mosqueConfig } from "../config";
import { useNetworkStatus } from "../../lib/useNetworkStatus";
import { windowControls } from "../layout/TitleBar";

/** The full-screen frame of the sign-in page. */
export function GuestLayout({ children }: { children: ReactNode }) {
  const online = useNetworkStatus();
  return (
    <div className="relative flex h-full w-full items-center justify-center overflow-hidden bg-slate-950 lg:justify-end lg:pr-[4vh]">
      <div className="bg-sign-in absolute inset-0 scale-105 bg-cover bg-center" aria-hidden />
      {/* The picture carries its own slight blur: a live one over the whole screen would be drawn anew in every frame of the form's entry. */}
      <div className="bg-sign-in-shade absolute inset-0" aria-hidden />

      {/* The notice lies over the title bar, which is the window's only frame: it leaves the window
          buttons free and lets every press through, so the bar under it still drags the window. */}
      {!online && (
        <div
          role="alert"
          className={clsx(
            "pointer-events-none fixed left-0 top-0 z-[100] flex h-11 items-center justify-center gap-2 bg-red-600 text-sm font-semibold text-white",
            windowControls.clearOf,
          )}
        >
          <WifiOff className="h-4 w-4" />
          Koneksi Terputus. Akses sistem dibatasi.
        </div>
      )}

      <div className="absolute left-10 top-8 hidden items-center gap-3 text-white lg:flex">
        <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-emerald-600">
          <span className="h-3.5 w-3.5 rounded-sm bg-white" />
        </span>
        <span>
          <span className="block text-lg font-extrabold leading-tight">Sorvek</span>
          <span className="block text-[10px] font-semibold uppercase tracking-widest text-white/70">Sistem Manajemen Masjid</span>
        </span>
      </div>

      <div className="absolute bottom-10 left-10 hidden max-w-xl text-white lg:block">
        <h2 className="text-4xl font-extrabold leading-tight">{mosqueConfig.name}</h2>
        <p className="mt-3 flex items-center gap-2 text-sm text-white/85">
          <span className="h-2.5 w-2.5 rounded-full bg-emerald-400" />
          {mosqueConfig.street}
        </p>
        <p className="mt-1 pl-[18px] text-sm text-white/70">{mosqueConfig.area}</p>
      </div>

      <div className="relative z-10 w-full max-w-[440px] px-4 lg:px-0">{children}</div>
    </div>
  );
}
