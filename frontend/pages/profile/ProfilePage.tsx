import { useEffect, useRef, useState, type FormEvent, type ReactNode, type Ref } from "react";
import clsx from "clsx";
import { useAuth } from "../../lib/auth/AuthContext";
import type { User } from "../../lib/auth/types";
import {
  DangerButton,
  Field,
  InputError,
  InputLabel,
  Modal,
  PrimaryButton,
  SecondaryButton,
  TextInput,
  type TextInputHandle,
  serverRefusal,
} from "../../ui";
import { useAccountWrites, type PasswordForm } from "./hooks";

const SAVED_MS = 2000;

/** "✓ Tersimpan" for two seconds after a save. */
function useRecentlySaved() {
  const [saved, setSaved] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const mark = () => {
    setSaved(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setSaved(false), SAVED_MS);
  };
  return { saved, mark };
}

function SavedNote({ visible }: { visible: boolean }) {
  return (
    <p
      aria-hidden={!visible}
      className={clsx("text-sm font-bold text-emerald-600 transition-opacity duration-300", visible ? "opacity-100" : "opacity-0")}
    >
      ✓ Tersimpan
    </p>
  );
}

function SectionHeader({ title, text }: { title: string; text: string }) {
  return (
    <header>
      <h2 className="text-lg font-bold text-slate-900 dark:text-slate-100">{title}</h2>
      <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">{text}</p>
    </header>
  );
}

function isUser(value: unknown): value is User {
  return typeof value === "object" && value !== null && typeof (value as User).id === "string";
}

export function UpdateProfileSection({
  currentName,
  currentEmail,
  className = "",
}: {
  currentName: string;
  currentEmail: string;
  className?: string;
}) {
  const { token, login, showUser } = useAuth();
  // Taken once: a later change of the signed-in user does not overwrite what is typed.
  const [form, setForm] = useState({ name: currentName, email: currentEmail });
  const { updateProfile } = useAccountWrites();
  const { saved, mark } = useRecentlySaved();

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    try {
      const answer = await updateProfile.mutateAsync(form);
      if (isUser(answer)) {
        if (token) {
          login(token, answer).catch((err: unknown) => console.error("Update profile failed:", err));
        } else {
          // A session restored at start has no token in the context; update_profile has already
          // stored the new user, so the header only needs to show it.
          showUser(answer);
        }
      }
      mark();
    } catch (err) {
      console.error("Update profile failed:", err);
    }
  };

  return (
    <section className={className}>
      <SectionHeader title="Informasi Profil" text="Perbarui nama dan alamat email akun Anda." />
      <form onSubmit={(e) => void submit(e)} className="mt-6 flex flex-col gap-4">
        <Field label="Nama Lengkap" htmlFor="name">
          <TextInput
            id="name"
            maxLength={150}
            value={form.name}
            onChange={(e) => setForm((f) => ({ ...f, name: e.target.value }))}
            required
            isFocused
            autoComplete="name"
          />
        </Field>
        <Field label="Alamat Email" htmlFor="email">
          <TextInput
            id="email"
            type="email"
            maxLength={255}
            value={form.email}
            onChange={(e) => setForm((f) => ({ ...f, email: e.target.value }))}
            required
            autoComplete="username"
          />
        </Field>
        <div className="flex items-center gap-4">
          <PrimaryButton disabled={updateProfile.isPending}>Simpan</PrimaryButton>
          <SavedNote visible={saved} />
        </div>
      </form>
    </section>
  );
}

type PasswordField = keyof PasswordForm;
const EMPTY_PASSWORDS: PasswordForm = { current_password: "", password: "", password_confirmation: "" };

export function UpdatePasswordSection({ className = "" }: { className?: string }) {
  const [form, setForm] = useState(EMPTY_PASSWORDS);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const { updatePassword } = useAccountWrites();
  const { saved, mark } = useRecentlySaved();
  const currentInput = useRef<TextInputHandle>(null);
  const newInput = useRef<TextInputHandle>(null);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setErrors({});
    try {
      await updatePassword.mutateAsync(form);
      setForm(EMPTY_PASSWORDS);
      mark();
    } catch (reason) {
      const { errors: named } = serverRefusal(reason);
      setErrors(named);
      if (named.password) {
        setForm((f) => ({ ...f, password: "", password_confirmation: "" }));
        newInput.current?.focus();
      }
      // After the new password's rule, so that this field keeps the focus when both are named.
      if (named.current_password) {
        setForm((f) => ({ ...f, current_password: "" }));
        currentInput.current?.focus();
      }
    }
  };

  const field = (id: PasswordField, label: string, autoComplete: string, ref?: Ref<TextInputHandle>) => (
    <Field label={label} htmlFor={id}>
      <TextInput
        id={id}
        ref={ref}
        type="password"
        value={form[id]}
        onChange={(e) => setForm((f) => ({ ...f, [id]: e.target.value }))}
        autoComplete={autoComplete}
      />
      <InputError message={errors[id]} />
    </Field>
  );

  return (
    <section className={className}>
      <SectionHeader title="Ubah Kata Sandi" text="Gunakan kata sandi yang panjang dan acak agar akun Anda tetap aman." />
      <form onSubmit={(e) => void submit(e)} className="mt-6 flex flex-col gap-4">
        {field("current_password", "Kata Sandi Saat Ini", "current-password", currentInput)}
        {field("password", "Kata Sandi Baru", "new-password", newInput)}
        {field("password_confirmation", "Konfirmasi Kata Sandi", "new-password")}
        <div className="flex items-center gap-4">
          <PrimaryButton disabled={updatePassword.isPending}>Simpan</PrimaryButton>
          <SavedNote visible={saved} />
        </div>
      </form>
    </section>
  );
}

export function DeleteAccountSection({ className = "" }: { className?: string }) {
  const { logout } = useAuth();
  const [open, setOpen] = useState(false);
  const [password, setPassword] = useState("");
  const [error, setError] = useState<string | undefined>();
  const { deleteAccount } = useAccountWrites();
  const input = useRef<TextInputHandle>(null);

  const close = () => {
    setOpen(false);
    setError(undefined);
    setPassword("");
  };

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (deleteAccount.isPending) return;
    setError(undefined);
    try {
      await deleteAccount.mutateAsync(password);
      logout().catch((err: unknown) => console.error("Logout failed", err));
    } catch (reason) {
      const refusal = serverRefusal(reason);
      setError(refusal.errors.password ?? refusal.message ?? "Gagal menghapus akun.");
      input.current?.focus();
    }
  };

  return (
    <section className={className}>
      <SectionHeader
        title="Hapus Akun"
        text="Setelah akun dihapus, semua data akan ikut terhapus secara permanen. Pastikan Anda sudah mengunduh data yang diperlukan sebelum melanjutkan."
      />
      <DangerButton type="button" className="mt-6" onClick={() => setOpen(true)}>
        Hapus Akun
      </DangerButton>
      <Modal show={open} onClose={close} position="bottom">
        <div className="border-b border-slate-100 px-6 py-4 dark:border-slate-800">
          <h2 className="text-lg font-bold text-slate-900 dark:text-slate-100">Hapus Akun</h2>
        </div>
        <form id="delete-user-form" onSubmit={(e) => void submit(e)} className="flex flex-col gap-3 px-6 py-5">
          <h3 className="text-base font-bold text-slate-900 dark:text-slate-100">Apakah Anda yakin ingin menghapus akun?</h3>
          <p className="text-sm text-slate-500 dark:text-slate-400">
            Tindakan ini tidak bisa dibatalkan. Masukkan kata sandi untuk mengkonfirmasi penghapusan akun secara permanen.
          </p>
          <InputLabel htmlFor="password" value="Kata Sandi" className="sr-only" />
          <TextInput
            id="password"
            name="password"
            ref={input}
            type="password"
            placeholder="Kata sandi Anda"
            value={password}
            onChange={(e) => setPassword(e.target.value)}
            isFocused
          />
          <InputError message={error} />
        </form>
        <div className="grid grid-cols-2 gap-3 border-t border-slate-100 px-6 py-4 dark:border-slate-800">
          <SecondaryButton onClick={close} className="w-full">
            Batal
          </SecondaryButton>
          <DangerButton form="delete-user-form" disabled={deleteAccount.isPending} className="w-full">
            Hapus Akun
          </DangerButton>
        </div>
      </Modal>
    </section>
  );
}

function ProfileCard({ children }: { children: ReactNode }) {
  return (
    <div className="rounded-3xl border border-slate-200 bg-white p-6 shadow-sm sm:p-8 dark:border-slate-800 dark:bg-slate-900">
      {children}
    </div>
  );
}

export function ProfilePage() {
  const { user } = useAuth();
  return (
    <div className="mx-auto flex w-full max-w-4xl flex-col gap-6 py-6">
      <div>
        <h1 className="text-2xl font-bold tracking-tight text-slate-900 dark:text-slate-100">Profil Saya</h1>
        <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">Kelola informasi akun dan keamanan Anda.</p>
      </div>
      <ProfileCard>
        <UpdateProfileSection currentName={user?.name ?? ""} currentEmail={user?.email ?? ""} className="max-w-xl" />
      </ProfileCard>
      <ProfileCard>
        <UpdatePasswordSection className="max-w-xl" />
      </ProfileCard>
      <ProfileCard>
        <DeleteAccountSection className="max-w-xl" />
      </ProfileCard>
    </div>
  );
}
