// The agenda entry as the list command answers it. Times are the server's texts.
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

export interface PageMeta {
  current_page: number;
  last_page: number;
  total: number;
}

export interface AgendaResponse {
  items: Agenda[];
  meta: PageMeta;
}
