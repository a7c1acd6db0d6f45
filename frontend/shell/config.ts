// Texts of the sign-in screen that belong to the installation rather than to the code. The mosque
// shown here is a setting of the front end, deliberately not read from the server's settings,
// so the screen reads the same before anybody has signed in and while offline.
export const mosqueConfig = {
  name: "Masjid Al-Ikhlas",
  street: "Jl. Melati Raya No. 12",
  area: "Kel. Sukamaju, Kec. Cibeunying, Kota Bandung, Jawa Barat 40121",
} as const;
