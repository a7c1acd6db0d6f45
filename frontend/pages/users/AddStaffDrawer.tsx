import { Shield } from "lucide-react";
import { Drawer, InputError, InputLabel, PrimaryButton, SecondaryButton, TextInput, formFields, springEasing } from "../../ui";
import { STAFF_ROLES, type StaffForm } from "./rules";

// The panel slides in as a spring of damping 30 and stiffness 300.
const PANEL_SPRING = springEasing(300, 30);

export interface AddStaffDrawerProps {
  isOpen: boolean;
  form: StaffForm;
  /** The server's message per field of a refused creation. */
  errors: Record<string, string>;
  sending: boolean;
  onChange: (changes: Partial<StaffForm>) => void;
  onClose: () => void;
  onSend: () => void;
}

/**
 * The add-staff form. The page checks nothing itself: the server checks every field and the admin
 * key. Only the foot button sends: it is not the form's submit button, so Enter in a field sends
 * nothing. The drawer closes while a creation runs too; the page keeps the outcome from a reopened form.
 */
export function AddStaffDrawer({ isOpen, form, errors, sending, onChange, onClose, onSend }: AddStaffDrawerProps) {
  const field = formFields({ form, errors, set: (key, value) => onChange({ [key]: value }) });
  const password = { type: "password", placeholder: "********", autoComplete: "new-password" };
  return (
    <Drawer
      isOpen={isOpen}
      onClose={onClose}
      title="Tambah Staf Baru"
      description="Berikan hak akses sistem kepada pengurus masjid."
      formId="user-form"
      saving={false}
      widthClass="w-[450px]"
      fullHeight
      panelEntry={PANEL_SPRING}
      onSubmit={(e) => e.preventDefault()}
      footer={
        <div className="mt-6 grid grid-cols-2 gap-3">
          <SecondaryButton onClick={onClose} className="w-full">
            Batal
          </SecondaryButton>
          <PrimaryButton type="button" onClick={onSend} disabled={sending} className="w-full">
            {sending ? "Memproses..." : "Daftarkan Akun"}
          </PrimaryButton>
        </div>
      }
    >
      {field.text("email", {
        maxLength: 255,
        label: "Alamat Email",
        id: "staff-email",
        type: "email",
        placeholder: "pengurus@masjid.id",
        autoComplete: "off",
      })}
      {field.text("name", { maxLength: 150, label: "Nama Lengkap", id: "staff-name", placeholder: "Nama Pengurus", autoComplete: "off" })}
      {field.select("role", { label: "Peran Akses", options: STAFF_ROLES })}
      <div className="grid grid-cols-2 gap-3">
        {field.text("password", { label: "Kata Sandi", id: "staff-password", ...password })}
        {field.text("password_confirmation", { label: "Konfirmasi", id: "staff-password-confirmation", ...password })}
      </div>
      <div className="mt-2 flex flex-col gap-1.5 rounded-2xl border border-slate-200 bg-slate-50 p-4 dark:border-slate-700 dark:bg-slate-800/50">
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
    </Drawer>
  );
}
