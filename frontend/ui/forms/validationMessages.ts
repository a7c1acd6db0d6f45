// The web view's own messages for a field that fails its constraints ("Fill out this field") come
// in the language of the machine's locale, which is seldom Indonesian and may have no translation
// installed at all. The app says them itself: when a field is found invalid, it is given the
// Indonesian message for what is wrong, and the message is taken away again as soon as the user
// changes the field, so the browser checks it afresh.

type Control = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement;

const OWN = "kitValidation";

function isControl(target: EventTarget | null): target is Control {
  return target instanceof HTMLInputElement || target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement;
}

/** The Indonesian message for what is wrong with a field, or null when nothing is. */
export function validationMessage(control: Control): string | null {
  const v = control.validity;
  const type = control instanceof HTMLInputElement ? control.type : control.tagName.toLowerCase();
  if (v.valueMissing) {
    if (type === "checkbox") return "Centang kotak ini untuk melanjutkan.";
    if (type === "radio" || type === "select") return "Pilih salah satu pilihan.";
    if (type === "file") return "Pilih sebuah berkas.";
    return "Harap isi bidang ini.";
  }
  if (v.badInput) {
    if (type === "number") return "Masukkan angka.";
    if (type.startsWith("date") || type === "time" || type === "month" || type === "week") return "Lengkapi tanggal dan waktunya.";
    return "Masukkan nilai yang benar.";
  }
  if (v.typeMismatch) {
    if (type === "email") return "Masukkan alamat email yang benar.";
    if (type === "url") return "Masukkan alamat web yang benar.";
    return "Masukkan nilai yang benar.";
  }
  if (v.tooShort && "minLength" in control)
    return `Gunakan paling sedikit ${control.minLength} karakter (saat ini ${control.value.length}).`;
  if (v.tooLong && "maxLength" in control) return `Gunakan paling banyak ${control.maxLength} karakter (saat ini ${control.value.length}).`;
  if (v.rangeUnderflow && control instanceof HTMLInputElement) return `Nilai paling kecil ${control.min}.`;
  if (v.rangeOverflow && control instanceof HTMLInputElement) return `Nilai paling besar ${control.max}.`;
  if (v.stepMismatch) return "Masukkan nilai yang benar.";
  if (v.patternMismatch) return control.title ? `Ikuti format yang diminta: ${control.title}` : "Ikuti format yang diminta.";
  return null;
}

function onInvalid(event: Event) {
  const control = event.target;
  if (!isControl(control)) return;
  // A page's own message (set through setCustomValidity) stands; only the browser's is replaced.
  if (control.validity.customError && control.dataset[OWN] === undefined) return;
  control.setCustomValidity("");
  const message = validationMessage(control);
  if (message === null) return;
  control.setCustomValidity(message);
  control.dataset[OWN] = "";
}

function onChange(event: Event) {
  const control = event.target;
  if (!isControl(control) || control.dataset[OWN] === undefined) return;
  control.setCustomValidity("");
  delete control.dataset[OWN];
}

/** Installs the Indonesian messages for every form of the document; answers the removal. */
export function installValidationMessages(doc: Document = document): () => void {
  doc.addEventListener("invalid", onInvalid, true);
  doc.addEventListener("input", onChange, true);
  doc.addEventListener("change", onChange, true);
  return () => {
    doc.removeEventListener("invalid", onInvalid, true);
    doc.removeEventListener("input", onChange, true);
    doc.removeEventListener("change", onChange, true);
  };
}
