import { RecordFormDrawer, formFields, refusalText, useRecordForm } from "../../ui";
import { useAgendaMutations } from "./hooks";
import { STATUS_OPTIONS, TYPE_OPTIONS, agendaPayload, formFromAgenda } from "./rules";
import type { Agenda } from "./types";

export interface AgendaFormDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  editingAgenda: Agenda | null;
}

export function AgendaFormDrawer({ isOpen, onClose, editingAgenda }: AgendaFormDrawerProps) {
  const recordForm = useRecordForm({
    isOpen,
    onClose,
    record: editingAgenda,
    formOf: formFromAgenda,
    payload: agendaPayload,
    writes: useAgendaMutations(editingAgenda?.id),
    // The server's reason when its reply gives one (the field it names is marked too).
    failure: (reason) => ({ form: refusalText(reason) ?? "Gagal menyimpan agenda." }),
  });

  const field = formFields(recordForm);

  return (
    <RecordFormDrawer
      form={recordForm}
      editing={Boolean(editingAgenda)}
      titles={{ create: "Tambah Agenda Baru", edit: "Edit Agenda Kegiatan" }}
      formId="agenda-form"
      saveText="Simpan Agenda"
    >
      {field.text("title", {
        maxLength: 200,
        label: "Judul Agenda *",
        id: "agenda-title",
        required: true,
        isFocused: isOpen,
        placeholder: "Misal: Kajian Rutin Ba'da Subuh",
      })}
      {field.text("speaker_name", {
        maxLength: 150,
        label: "Nama Pemateri / Pengisi",
        id: "agenda-speaker",
        placeholder: "Contoh: Ustadz Hanif Maulana / Ustadzah Aisyah Rahma",
      })}
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        {field.input("start_time", { label: "Waktu Mulai *", id: "agenda-start", type: "datetime-local", required: true })}
        {field.input("end_time", { label: "Waktu Selesai", id: "agenda-end", type: "datetime-local" })}
      </div>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        {field.select("type", { label: "Tipe Kegiatan *", options: TYPE_OPTIONS })}
        {field.select("status", { label: "Status *", options: STATUS_OPTIONS })}
        {field.text("location", { maxLength: 150, label: "Lokasi", id: "agenda-location", placeholder: "Contoh: Masjid Utama" })}
      </div>
      {field.area("description", {
        maxLength: 2000,
        label: "Deskripsi Kegiatan",
        id: "agenda-description",
        rows: 3,
        className: "resize-none",
        placeholder: "Ceritakan detail kegiatan atau tambahkan catatan khusus...",
      })}
    </RecordFormDrawer>
  );
}
