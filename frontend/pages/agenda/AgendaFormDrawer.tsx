import { Drawer, Field, FormAlert, Select, TextArea, TextInput, inputClassName, refusalText, useRecordForm } from "../../ui";
import { useAgendaMutations } from "./hooks";
import { STATUS_OPTIONS, TYPE_OPTIONS, agendaPayload, formFromAgenda } from "./rules";
import type { Agenda } from "./types";

export interface AgendaFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  editingAgenda: Agenda | null;
}

export function AgendaFormDrawer({ isOpen, onClose, editingAgenda }: AgendaFormDrawerProps) {
  const { form, set, errors, drawer } = useRecordForm({
    isOpen,
    onClose,
    record: editingAgenda,
    formOf: formFromAgenda,
    payload: agendaPayload,
    writes: useAgendaMutations(editingAgenda?.id),
    // The server's reason when its reply gives one (the field it names is marked too).
    failure: (reason) => ({ form: refusalText(reason) ?? "Gagal menyimpan agenda." }),
  });

  return (
    <Drawer
      {...drawer}
      title={editingAgenda ? "Edit Agenda Kegiatan" : "Tambah Agenda Baru"}
      formId="agenda-form"
      saveText="Simpan Agenda"
      browserChecks
    >
      <FormAlert message={errors.form} />
      <Field label="Judul Agenda *" htmlFor="agenda-title" error={errors.title}>
        <TextInput
          id="agenda-title"
          required
          isFocused={isOpen}
          placeholder="Misal: Kajian Rutin Ba'da Subuh"
          value={form.title}
          onChange={(e) => set("title", e.target.value)}
        />
      </Field>
      <Field label="Nama Pemateri / Pengisi" htmlFor="agenda-speaker" error={errors.speaker_name}>
        <TextInput
          id="agenda-speaker"
          placeholder="Contoh: Ustadz Hanif Maulana / Ustadzah Aisyah Rahma"
          value={form.speaker_name}
          onChange={(e) => set("speaker_name", e.target.value)}
        />
      </Field>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        <Field label="Waktu Mulai *" htmlFor="agenda-start" error={errors.start_time}>
          <input
            id="agenda-start"
            type="datetime-local"
            required
            className={inputClassName}
            value={form.start_time}
            onChange={(e) => set("start_time", e.target.value)}
          />
        </Field>
        <Field label="Waktu Selesai" htmlFor="agenda-end" error={errors.end_time}>
          <input
            id="agenda-end"
            type="datetime-local"
            className={inputClassName}
            value={form.end_time}
            onChange={(e) => set("end_time", e.target.value)}
          />
        </Field>
      </div>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        <Field label="Tipe Kegiatan *" error={errors.type}>
          <Select options={TYPE_OPTIONS} value={form.type} onChange={(v) => set("type", String(v))} />
        </Field>
        <Field label="Status *" error={errors.status}>
          <Select options={STATUS_OPTIONS} value={form.status} onChange={(v) => set("status", String(v))} />
        </Field>
        <Field label="Lokasi" htmlFor="agenda-location" error={errors.location}>
          <TextInput
            id="agenda-location"
            placeholder="Contoh: Masjid Utama"
            value={form.location}
            onChange={(e) => set("location", e.target.value)}
          />
        </Field>
      </div>
      <Field label="Deskripsi Kegiatan" htmlFor="agenda-description" error={errors.description}>
        <TextArea
          id="agenda-description"
          rows={3}
          className="resize-none"
          placeholder="Ceritakan detail kegiatan atau tambahkan catatan khusus..."
          value={form.description}
          onChange={(e) => set("description", e.target.value)}
        />
      </Field>
    </Drawer>
  );
}
