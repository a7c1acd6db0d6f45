// The staff page reaches the server only through these hooks.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiClient } from "../../../shell/apiClient";
import { invokeCommand } from "../../../shell/host";
import type { User } from "../../../shell/auth/types";
import { toast } from "../../../ui";
import { serverRefusal } from "../serverErrors";
import { userPath, type StaffForm } from "./rules";

export const USERS_KEY = "users";

export function useUsers() {
  return useQuery({ queryKey: [USERS_KEY], queryFn: () => invokeCommand<User[]>("list_users") });
}

export const usersApi = {
  create: async (form: StaffForm) => (await apiClient.post("/users", form)).data,
  remove: async (id: string) => (await apiClient.delete(userPath(id))).data,
};

export function useUserMutations() {
  const queryClient = useQueryClient();
  const create = useMutation({
    mutationFn: usersApi.create,
    onSuccess: async () => {
      toast.success("Pengguna Terdaftar", "Akun baru telah berhasil dibuat dan aktif.");
      await queryClient.invalidateQueries({ queryKey: [USERS_KEY] });
    },
    onError: (reason) => {
      toast.error("Gagal Daftar", serverRefusal(reason).message ?? "Terjadi kesalahan pendaftaran.");
    },
  });
  const remove = useMutation({
    mutationFn: usersApi.remove,
    onSuccess: async () => {
      toast.success("Akses Dicabut", "Akun pengguna telah dihapus dari sistem.");
      await queryClient.invalidateQueries({ queryKey: [USERS_KEY] });
    },
    onError: (reason) => {
      toast.error("Gagal Hapus", serverRefusal(reason).message ?? "Sistem tidak dapat menghapus akun saat ini.");
    },
  });
  return { create, remove };
}
