// The signed-in user's own account as the page reaches it: the name and e-mail through the host's
// update_profile (which also stores the new user for the next start), the password and the
// account's deletion on the REST server. Only the profile's save has notices of its own: the
// password and the deletion show the server's refusal at their fields.
import { apiClient } from "../../lib/apiClient";
import { invokeCommand } from "../../lib/host";
import { defineWrites, useWrites } from "../../ui/resource";

export interface ProfileForm {
  name: string;
  email: string;
}

export interface PasswordForm {
  current_password: string;
  password: string;
  password_confirmation: string;
}

export const account = {
  writes: defineWrites()({
    /** Answers the user as stored, or something else when the server's reply carried none. */
    updateProfile: {
      send: (form: ProfileForm) => invokeCommand<unknown>("update_profile", { name: form.name, email: form.email }),
      success: ["Profil berhasil diperbarui"],
      failure: () => ["Gagal memperbarui profil. Periksa koneksi internet Anda."],
    },
    updatePassword: { send: async (form: PasswordForm) => (await apiClient.put("/password", form)).data },
    deleteAccount: { send: async (password: string) => (await apiClient.delete("/profile", { password })).data },
  }),
};

export const useAccountWrites = () => useWrites(account.writes);
