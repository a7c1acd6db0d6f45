// The settings record on the host: read through get_settings, saved through update_settings.
import { invokeCommand } from "../../lib/host";
import { defineWrites, refusalText, useResourceQuery, useWrites, type QueryDecl } from "../../ui";
import type { SettingsData } from "./form";

export const SETTINGS_KEY = "settings";

export const mosqueSettings = {
  record: { key: () => [SETTINGS_KEY], fetch: () => invokeCommand<unknown>("get_settings") } satisfies QueryDecl<[], unknown>,
  writes: defineWrites()({
    update: {
      send: (payload: SettingsData) => invokeCommand<unknown>("update_settings", { payload }),
      success: ["Pengaturan Disimpan", "Konfigurasi sistem masjid telah diperbarui."],
      // The one notice of a failed save: the server's reason when its reply gives one.
      failure: (reason) => ["Gagal Simpan", refusalText(reason) ?? "Terjadi kesalahan saat memperbarui pengaturan."],
      refresh: [[SETTINGS_KEY]],
      // The page marks its form as saved before the reloaded record arrives, so that the reload
      // replaces the form only when nothing was typed meanwhile.
      awaitRefresh: false,
    },
  }),
};

export const useSettings = () => useResourceQuery(mosqueSettings.record);
export const useUpdateSettings = () => useWrites(mosqueSettings.writes);
