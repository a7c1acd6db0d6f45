// The settings record on the host: read through get_settings, saved through update_settings.
import { invokeCommand } from "../../lib/host";
import { defineWrites, serverReason, serverRefusal, useResourceQuery, useWrites, type QueryDecl } from "../../ui";
import { settingsKeys, type SettingsData } from "./form";

export const SETTINGS_KEY = "settings";

/**
 * The server's reason for each field of the form that its refusal names. A refusal that also names
 * a field the form does not show counts as none, so that its notice says the whole reason.
 */
export function fieldRefusals(reason: unknown): Partial<Record<keyof SettingsData, string>> {
  const { errors } = serverRefusal(reason);
  const named = Object.keys(errors);
  if (!named.every((field) => (settingsKeys as readonly string[]).includes(field))) return {};
  return errors as Partial<Record<keyof SettingsData, string>>;
}

export const mosqueSettings = {
  record: { key: () => [SETTINGS_KEY], fetch: () => invokeCommand<unknown>("get_settings") } satisfies QueryDecl<[], unknown>,
  writes: defineWrites()({
    update: {
      send: (payload: SettingsData) => invokeCommand<unknown>("update_settings", { payload }),
      success: ["Pengaturan Disimpan", "Konfigurasi sistem masjid telah diperbarui."],
      // A refusal of the form's own fields is shown at those fields (`fieldRefusals`);
      // any other failure has its one notice, in the server's words when its reply gives them.
      failure: (reason) =>
        Object.keys(fieldRefusals(reason)).length > 0
          ? null
          : ["Gagal Simpan", serverReason(serverRefusal(reason)) ?? "Terjadi kesalahan saat memperbarui pengaturan."],
      refresh: [[SETTINGS_KEY]],
      // The page marks its form as saved before the reloaded record arrives, so that the reload
      // replaces the form only when nothing was typed meanwhile.
      awaitRefresh: false,
    },
  }),
};

export const useSettings = () => useResourceQuery(mosqueSettings.record);
export const useUpdateSettings = () => useWrites(mosqueSettings.writes);
