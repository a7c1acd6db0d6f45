// The agenda as the pages reach it: the list (also read by the dashboard's coming-events panel,
// which shares the entry of the empty query) and the writes with their notices.
import { invokeCommand } from "../../../lib/host";
import { commandList, defineWrites, useResourceQuery, useWrites } from "../../../ui";
import type { AgendaPayload } from "./rules";
import type { AgendaResponse } from "./types";

export const AGENDA_KEY = "agenda";
const DASHBOARD_KEY = "dashboard";

const agenda = {
  list: commandList<AgendaResponse>(AGENDA_KEY, "list_agenda", { staleTime: 300_000 }),
  writes: defineWrites()({
    store: {
      send: (data: AgendaPayload) => invokeCommand("create_agenda", { data }),
      success: ["Agenda Berhasil Dibuat", "Jadwal kegiatan baru telah ditambahkan ke sistem."],
      failure: () => ["Gagal Membuat Agenda", "Terjadi kesalahan saat memproses data kegiatan."],
      refresh: [[AGENDA_KEY], [DASHBOARD_KEY]],
      awaitRefresh: false,
      noticeAfterRefresh: true,
    },
    update: {
      send: ({ id, data }: { id: string; data: AgendaPayload }) => invokeCommand("update_agenda", { id, data }),
      success: ["Agenda Berhasil Diperbarui", "Perubahan informasi kegiatan telah berhasil disimpan."],
      failure: () => ["Gagal Memperbarui Agenda", "Informasi kegiatan tidak dapat disimpan saat ini."],
      refresh: [[AGENDA_KEY], [DASHBOARD_KEY]],
      awaitRefresh: false,
      noticeAfterRefresh: true,
    },
    remove: {
      send: (id: string) => invokeCommand("delete_agenda", { id }),
      success: ["Agenda Berhasil Dihapus", "Data kegiatan telah dihapus secara permanen."],
      failure: () => ["Gagal Menghapus Agenda", "Sistem tidak dapat menghapus data agenda tersebut."],
      refresh: [[AGENDA_KEY], [DASHBOARD_KEY]],
      awaitRefresh: false,
      noticeAfterRefresh: true,
    },
  }),
};

/** One page of the agenda for a query text ("" for the first page as the server orders it). */
export const useAgendaList = (params: string) => useResourceQuery(agenda.list, params);
export const useAgendaMutations = () => useWrites(agenda.writes);
