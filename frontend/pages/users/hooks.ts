// The staff accounts as the page reaches them: the list through the host's cached command, creation
// and removal on the REST server, each with its notices and the refresh of the list.
import { apiClient } from "../../lib/apiClient";
import type { User } from "../../lib/auth/types";
import { invokeCommand } from "../../lib/host";
import { defineWrites, serverRefusal, useResourceQuery, useWrites, type QueryDecl } from "../../ui";
import { userPath, type StaffForm } from "./rules";

export const USERS_KEY = "users";

export const usersApi = {
  create: async (form: StaffForm) => (await apiClient.post("/users", form)).data,
  remove: async (id: string) => (await apiClient.delete(userPath(id))).data,
};

export const staff = {
  list: { key: () => [USERS_KEY], fetch: () => invokeCommand<User[]>("list_users") } satisfies QueryDecl<[], User[]>,
  writes: defineWrites()({
    create: {
      send: (form: StaffForm) => usersApi.create(form),
      success: ["Pengguna Terdaftar", "Akun baru telah berhasil dibuat dan aktif."],
      failure: (reason) => ["Gagal Daftar", serverRefusal(reason).message ?? "Terjadi kesalahan pendaftaran."],
      refresh: [[USERS_KEY]],
      awaitRefresh: false,
    },
    remove: {
      send: (id: string) => usersApi.remove(id),
      success: ["Akses Dicabut", "Akun pengguna telah dihapus dari sistem."],
      failure: (reason) => ["Gagal Hapus", serverRefusal(reason).message ?? "Sistem tidak dapat menghapus akun saat ini."],
      refresh: [[USERS_KEY]],
      awaitRefresh: false,
    },
  }),
};

export const useUsers = () => useResourceQuery(staff.list);
export const useUserMutations = () => useWrites(staff.writes);
