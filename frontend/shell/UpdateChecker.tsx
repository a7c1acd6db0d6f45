import { useEffect, useRef } from "react";
import { toast } from "../ui/toast";
import { askDialog, checkForUpdate, downloadAndInstallUpdate, relaunchApp } from "../lib/host";

/**
 * Offers a newer release once, and installs it when the user agrees. Every failure ends in one
 * console line: an update that cannot be had must never stand in the way of the work.
 */
export async function runUpdateCheck(): Promise<void> {
  try {
    const update = await checkForUpdate();
    if (!update || update.available !== true) return;
    toast.info("Update Tersedia!", `Versi ${update.version} siap untuk di-install.`);
    const agreed = await askDialog(
      `Versi baru (${update.version}) tersedia. Anda menggunakan versi ${update.currentVersion}. Apakah Anda ingin mengupdate sekarang?`,
      { title: "Update Aplikasi Tersedia", okLabel: "Update & Mulai Ulang", cancelLabel: "Nanti Saja" },
    );
    if (!agreed) return;
    toast.info("Proses update dimulai...", "Aplikasi akan dimulai ulang setelah selesai.");
    await downloadAndInstallUpdate(update);
    // The host's installer normally ends the process before this; the shell has no restart
    // service, so reaching this refuses and lands in the console line below.
    await relaunchApp();
  } catch (err) {
    console.error("Update check failed:", err);
  }
}

/** Looks for a newer release once per start; renders nothing. */
export function UpdateChecker() {
  // One question per start, also when a development build runs effects twice.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void runUpdateCheck();
  }, []);
  return null;
}
