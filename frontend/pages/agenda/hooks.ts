// The agenda as the pages reach it: the list (also read by the dashboard's coming-events panel,
// which shares the entry of the empty query) and the writes with their notices.
import { invokeCommand } from "../../lib/host";
import { commandList, defineWrites, useResourceQuery, useWrites } from "../../ui/resource";
import type { AgendaPayload } from "./rules";
import type { AgendaResponse } from "./types";

export const AGENDA_KEY = "agenda";
const DASHBOARD_KEY = "dashboard";

// Every write refreshes the list and the dashboard's figures without waiting for them.
const refreshes = { refresh: [[AGENDA_KEY], [DASHBOARD_KEY]], awaitRefresh: false } as const;

const agenda = {
  list: commandList<AgendaResponse>(AGENDA_KEY, "list_agenda", { staleTime: 300_000 }),
  writes: defineWrites<string | undefined>()({
    store: {
      send: (data: AgendaPayload) => invokeCommand("create_agenda", { data }),
      success: ["Agenda Berhasil Dibuat", "Jadwal kegiatan baru telah ditambahkan ke sistem."],
      failure: () => ["Gagal Membuat Agenda", "Terjadi kesalahan saat memproses data kegiatan."],
      ...refreshes,
    },
    update: {
      send: (data: AgendaPayload, id) => invokeCommand("update_agenda", { id, data }),
      success: ["Agenda Berhasil Diperbarui", "Perubahan informasi kegiatan telah berhasil disimpan."],
      failure: () => ["Gagal Memperbarui Agenda", "Informasi kegiatan tidak dapat disimpan saat ini."],
      ...refreshes,
    },
    remove: {
      send: (id: string) => invokeCommand("delete_agenda", { id }),
      success: ["Agenda Berhasil Dihapus", "Data kegiatan telah dihapus secara permanen."],
      failure: () => ["Gagal Menghapus Agenda", "Sistem tidak dapat menghapus data agenda tersebut."],
      ...refreshes,
    },
  }),
};

/** One page of the agenda for a query text ("" for the first page as the server orders it). */
export const useAgendaList = (params: string) => useResourceQuery(agenda.list, params);
/** The list's declaration, for a page that asks for it ahead. */
export const agendaList = agenda.list;
/** `id` is the entry an update changes. */
export const useAgendaMutations = (id?: string) => useWrites(agenda.writes, id);
