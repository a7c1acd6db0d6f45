import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import { AnimatePresence, motion } from "motion/react";
import { ChevronLeft, Shield } from "lucide-react";
import { InputError, InputLabel, PrimaryButton, SecondaryButton, Select, TextInput } from "../../../ui";
import { STAFF_ROLES, type StaffForm } from "./rules";

export interface AddStaffDrawerProps {
  isOpen: boolean;
  form: StaffForm;
  errors: Record<string, string>;
  sending: boolean;
  onChange: (changes: Partial<StaffForm>) => void;
  onClose: () => void;
  onSend: () => void;
}

function Field({ id, label, error, children }: { id: string; label: string; error?: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1.5">
      <InputLabel htmlFor={id} value={label} />
      {children}
      <InputError message={error} />
    </div>
  );
}

/**
 * The add-staff form. Its button stands outside the form and sends directly: the server checks
 * every field, and Enter in a field sends nothing.
 */
export function AddStaffDrawer({ isOpen, form, errors, sending, onChange, onClose, onSend }: AddStaffDrawerProps) {
  return createPortal(
    <AnimatePresence>
      {isOpen ? (
        <div key="drawer" className="fixed inset-0 z-50">
          <motion.div
            data-testid="drawer-overlay"
            className="absolute inset-0 bg-black/30 backdrop-blur-sm"
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0 }}
            onClick={onClose}
          />
          <motion.aside
            role="dialog"
            aria-modal="true"
            aria-label="Tambah Staf Baru"
            data-testid="user-form-drawer"
            className="absolute inset-y-0 right-0 flex w-[450px] max-w-full flex-col bg-white shadow-2xl dark:bg-slate-900"
            initial={{ x: "100%" }}
            animate={{ x: 0 }}
            exit={{ x: "100%" }}
            transition={{ type: "spring", damping: 30, stiffness: 300 }}
          >
            <div className="flex items-center gap-3 border-b border-slate-100 px-6 pb-4 pt-14 dark:border-slate-800">
              <button
                type="button"
                aria-label="Tutup"
                onClick={onClose}
                className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full border border-slate-200 text-slate-500 hover:bg-slate-50 dark:border-slate-700"
              >
                <ChevronLeft className="h-4 w-4" />
              </button>
              <div className="min-w-0">
                <h2 className="text-lg font-bold text-slate-900 dark:text-slate-100">Tambah Staf Baru</h2>
                <p className="text-xs text-slate-500">Berikan hak akses sistem kepada pengurus masjid.</p>
              </div>
            </div>
            <div className="min-h-0 flex-1 overflow-y-auto px-6 py-5">
              <form
                id="user-form"
                className="flex flex-col gap-4"
                onSubmit={(e) => e.preventDefault()}
                noValidate
              >
                <Field id="staff-email" label="Alamat Email" error={errors.email}>
                  <TextInput
                    id="staff-email"
                    type="email"
                    placeholder="pengurus@masjid.id"
                    value={form.email}
                    onChange={(e) => onChange({ email: e.target.value })}
                  />
                </Field>
                <Field id="staff-name" label="Nama Lengkap" error={errors.name}>
                  <TextInput
                    id="staff-name"
                    placeholder="Nama Pengurus"
                    value={form.name}
                    onChange={(e) => onChange({ name: e.target.value })}
                  />
                </Field>
                <div className="flex flex-col gap-1.5">
                  <InputLabel value="Peran Akses" />
                  <Select options={STAFF_ROLES} value={form.role} onChange={(v) => onChange({ role: String(v) })} />
                  <InputError message={errors.role} />
                </div>
                <div className="grid grid-cols-2 gap-3">
                  <Field id="staff-password" label="Kata Sandi" error={errors.password}>
                    <TextInput
                      id="staff-password"
                      type="password"
                      placeholder="********"
                      value={form.password}
                      onChange={(e) => onChange({ password: e.target.value })}
                    />
                  </Field>
                  <Field id="staff-password-confirmation" label="Konfirmasi" error={errors.password_confirmation}>
                    <TextInput
                      id="staff-password-confirmation"
                      type="password"
                      placeholder="********"
                      value={form.password_confirmation}
                      onChange={(e) => onChange({ password_confirmation: e.target.value })}
                    />
                  </Field>
                </div>
                <div className="mt-2 rounded-2xl border border-slate-200 bg-slate-50 p-4 dark:border-slate-700 dark:bg-slate-800/50">
                  <div className="flex flex-col gap-1.5 border-t-0">
                    <span className="flex items-center gap-2">
                      <Shield className="h-4 w-4 text-emerald-600" />
                      <InputLabel htmlFor="staff-seckey" value="Otoritas Kunci Admin" />
                    </span>
                    <TextInput
                      id="staff-seckey"
                      type="password"
                      placeholder="Secret Key"
                      autoComplete="off"
                      value={form.seckey}
                      onChange={(e) => onChange({ seckey: e.target.value })}
                    />
                    <InputError message={errors.seckey} />
                  </div>
                </div>
              </form>
            </div>
            <div className="grid grid-cols-2 gap-3 border-t border-slate-100 px-6 py-5 dark:border-slate-800">
              <SecondaryButton onClick={onClose} className="w-full">
                Batal
              </SecondaryButton>
              <PrimaryButton type="button" onClick={onSend} disabled={sending} className="w-full">
                {sending ? "Memproses..." : "Daftarkan Akun"}
              </PrimaryButton>
            </div>
          </motion.aside>
        </div>
      ) : null}
    </AnimatePresence>,
    document.body,
  );
}
