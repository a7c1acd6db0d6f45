// The agenda entry as the list command answers it. Times are the server's texts.
import type { PageMeta } from "../../ui";

export interface Agenda {
  id: string;
  title: string;
  description: string | null;
  start_time: string;
  end_time: string | null;
  location: string | null;
  type: string;
  speaker_name: string | null;
  status: string;
  created_at: string;
}

export interface AgendaResponse {
  items: Agenda[];
  meta: PageMeta;
}
