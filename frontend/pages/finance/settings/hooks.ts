// The settings record on the host: read through get_settings, saved through update_settings.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { invokeCommand } from "../../../shell/host";
import { toast } from "../../../ui";
import type { SettingsData } from "./form";

export const SETTINGS_KEY = "settings";

export function useSettings() {
  return useQuery({
    queryKey: [SETTINGS_KEY],
    queryFn: () => invokeCommand<unknown>("get_settings"),
  });
}

export function useUpdateSettings() {
  const queryClient = useQueryClient();
  const update = useMutation({
    mutationFn: (payload: SettingsData) => invokeCommand<unknown>("update_settings", { payload }),
    onSuccess: () => {
      toast.success("Pengaturan Disimpan", "Konfigurasi sistem masjid telah diperbarui.");
      // Not awaited: the caller marks the form as saved before the reloaded record arrives.
      void queryClient.invalidateQueries({ queryKey: [SETTINGS_KEY] });
    },
    onError: () => {
      toast.error("Gagal Simpan", "Terjadi kesalahan saat memperbarui pengaturan.");
    },
  });
  return { update };
}
