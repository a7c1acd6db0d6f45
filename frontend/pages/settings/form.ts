// The settings form's state: the record it shows and whether the user has changed it since.
// A record that arrives later (a reload, a refetch) is taken only into a form without unsaved
// edits, so nothing the user typed is overwritten.

export interface SettingsData {
  masjid_name: string;
  masjid_address: string;
  contact_phone: string;
  zakat_fitrah_amount: string;
}

export const settingsKeys = [
  "masjid_name",
  "masjid_address",
  "contact_phone",
  "zakat_fitrah_amount",
] as const satisfies readonly (keyof SettingsData)[];

export const initialSettings: SettingsData = {
  masjid_name: "Sistem Manajemen Masjid",
  masjid_address: "",
  contact_phone: "",
  zakat_fitrah_amount: "40000",
};

/** The four fields of an answer of `get_settings`; other members are dropped, others read "". */
export function readSettings(value: unknown): SettingsData | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  if (Object.keys(record).length === 0) return null;
  const field = (key: keyof SettingsData) => (typeof record[key] === "string" ? (record[key] as string) : "");
  return {
    masjid_name: field("masjid_name"),
    masjid_address: field("masjid_address"),
    contact_phone: field("contact_phone"),
    zakat_fitrah_amount: field("zakat_fitrah_amount"),
  };
}

export interface SettingsFormState {
  values: SettingsData;
  /** True once the user changed a field after the last record was taken or saved. */
  edited: boolean;
  /** Whether a record was ever taken: until then the form is not shown. */
  loaded: boolean;
  /** The newest record that arrived while the form held edits, with the time it arrived. */
  held: { record: SettingsData; at: number } | null;
}

export type SettingsFormAction =
  /** `at`: when the record arrived (the query's update time). */
  | { type: "loaded"; record: SettingsData; at: number }
  | { type: "edit"; key: keyof SettingsData; value: string }
  /** `startedAt`: when the save was sent. */
  | { type: "saved"; payload: SettingsData; startedAt: number };

export const startState: SettingsFormState = {
  values: initialSettings,
  edited: false,
  loaded: false,
  held: null,
};

function same(a: SettingsData, b: SettingsData): boolean {
  return settingsKeys.every((key) => a[key] === b[key]);
}

export function settingsFormReducer(state: SettingsFormState, action: SettingsFormAction): SettingsFormState {
  switch (action.type) {
    case "loaded":
      if (state.edited) return { ...state, held: { record: action.record, at: action.at } };
      if (state.loaded && same(state.values, action.record)) return state;
      return { values: action.record, edited: false, loaded: true, held: null };
    case "edit":
      if (state.values[action.key] === action.value) return state;
      return { ...state, values: { ...state.values, [action.key]: action.value }, edited: true };
    case "saved": {
      // Edits made while the save ran stay edits. A form still as saved takes the record reloaded
      // after the save, even when it arrived before the save was reported; one from before stays out.
      if (!same(state.values, action.payload)) return state;
      const reloaded = state.held && state.held.at >= action.startedAt ? state.held.record : null;
      return { values: reloaded ?? state.values, edited: false, loaded: state.loaded, held: null };
    }
  }
}
