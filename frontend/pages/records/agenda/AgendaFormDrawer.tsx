import { Drawer, Field, InputError, Select, TextArea, TextInput, inputClassName, useDrawerForm } from "../../../ui";
import { useAgendaMutations } from "./hooks";
import { EMPTY_AGENDA_FORM, STATUS_OPTIONS, TYPE_OPTIONS, agendaPayload, formFromAgenda, type AgendaForm } from "./rules";
import type { Agenda } from "./types";

export interface AgendaFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  editingAgenda: Agenda | null;
}

export function AgendaFormDrawer({ isOpen, onClose, editingAgenda }: AgendaFormDrawerProps) {
  const { store, update } = useAgendaMutations();
  const { form, set, errors, saving, submit } = useDrawerForm<AgendaForm>({
    isOpen,
    initial: () => ({ ...EMPTY_AGENDA_FORM }),
    fill: () => formFromAgenda(editingAgenda),
    source: editingAgenda,
    save: (f) => {
      const data = agendaPayload(f);
      return editingAgenda ? update.mutateAsync({ id: editingAgenda.id, data }) : store.mutateAsync(data);
    },
    onSaved: onClose,
    // The commands fail with a plain text, which carries no field errors: the form says it failed.
    failure: () => ({ submit: "Gagal menyimpan agenda." }),
  });

  return (
    <Drawer
      isOpen={isOpen}
      onClose={onClose}
      title={editingAgenda ? "Edit Agenda Kegiatan" : "Tambah Agenda Baru"}
      formId="agenda-form"
      saveText="Simpan Agenda"
      saving={saving}
      browserChecks
      onSubmit={(e) => void submit(e)}
    >
      {errors.submit ? (
        <div
          role="alert"
          className="rounded-2xl border border-red-200 bg-red-50 px-4 py-3 text-sm font-medium text-red-700 dark:border-red-500/30 dark:bg-red-500/10 dark:text-red-300"
        >
          {errors.submit}
        </div>
      ) : null}
      <Field label="Judul Agenda *" htmlFor="agenda-title">
        <TextInput
          id="agenda-title"
          required
          isFocused={isOpen}
          placeholder="Misal: Kajian Rutin Ba'da Subuh"
          value={form.title}
          onChange={(e) => set("title", e.target.value)}
        />
        <InputError message={errors.title} />
      </Field>
      <Field label="Nama Pemateri / Pengisi" htmlFor="agenda-speaker">
        <TextInput
          id="agenda-speaker"
          placeholder="Contoh: Ustadz Hanif Maulana / Ustadzah Aisyah Rahma"
          value={form.speaker_name}
          onChange={(e) => set("speaker_name", e.target.value)}
        />
        <InputError message={errors.speaker_name} />
      </Field>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        <Field label="Waktu Mulai *" htmlFor="agenda-start">
          <input
            id="agenda-start"
            type="datetime-local"
            required
            className={inputClassName}
            value={form.start_time}
            onChange={(e) => set("start_time", e.target.value)}
          />
          <InputError message={errors.start_time} />
        </Field>
        <Field label="Waktu Selesai" htmlFor="agenda-end">
          <input
            id="agenda-end"
            type="datetime-local"
            className={inputClassName}
            value={form.end_time}
            onChange={(e) => set("end_time", e.target.value)}
          />
          <InputError message={errors.end_time} />
        </Field>
      </div>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        <Field label="Tipe Kegiatan *">
          <Select options={TYPE_OPTIONS} value={form.type} onChange={(v) => set("type", String(v))} />
          <InputError message={errors.type} />
        </Field>
        <Field label="Status *">
          <Select options={STATUS_OPTIONS} value={form.status} onChange={(v) => set("status", String(v))} />
          <InputError message={errors.status} />
        </Field>
        <Field label="Lokasi" htmlFor="agenda-location">
          <TextInput
            id="agenda-location"
            placeholder="Contoh: Masjid Utama"
            value={form.location}
            onChange={(e) => set("location", e.target.value)}
          />
          <InputError message={errors.location} />
        </Field>
      </div>
      <Field label="Deskripsi Kegiatan" htmlFor="agenda-description">
        <TextArea
          id="agenda-description"
          rows={3}
          className="resize-none"
          placeholder="Ceritakan detail kegiatan atau tambahkan catatan khusus..."
          value={form.description}
          onChange={(e) => set("description", e.target.value)}
        />
        <InputError message={errors.description} />
      </Field>
    </Drawer>
  );
}
