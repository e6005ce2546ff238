#!/usr/bin/env python3
"""Writes the top-level-domain country lists of Corvane.

One file per interface language, resources/countries/Domain_TLD_Countries_XX.txt
for XX in US, FR, DE, ES, IT, NL, BR and RU. Each line is

    <top-level domain without its dot>;<name shown for it>

in UTF-8 without a byte-order mark, lines ended by a line feed, sorted by
domain, with no line break after the last line (a final line break would make
the reader file an empty domain). The files are generated and checked in; run
this script again only to refresh them:

    apt-get install -y iso-codes
    python3 scripts/gen_tld_countries.py

Sources:
- the country-code domains and their names: Debian's iso-codes package, the
  ISO 3166-1 list /usr/share/iso-codes/json/iso_3166-1.json (the alpha-2 code
  lowercased is the domain; the short common name where the list has one,
  else the name) and its gettext translations
  /usr/share/locale/<lang>/LC_MESSAGES/iso_3166-1.mo;
- "uk" (the United Kingdom's domain besides "gb") takes the name of GB;
- the generic domains and "eu": the table GENERIC below, written for Corvane.
"""

import gettext
import json
import pathlib
import subprocess
import sys

ISO_JSON = pathlib.Path("/usr/share/iso-codes/json/iso_3166-1.json")
LOCALE_DIR = "/usr/share/locale"
OUT_DIR = pathlib.Path(__file__).resolve().parent.parent / "resources" / "countries"

# Interface language code -> gettext language of the iso-codes translations
# (None: the English names of the list itself).
LANGUAGES = {
    "US": None,
    "FR": "fr",
    "DE": "de",
    "ES": "es",
    "IT": "it",
    "NL": "nl",
    "BR": "pt_BR",
    "RU": "ru",
}

# Domains that are not ISO 3166-1 alpha-2 codes of their own but name a
# country of the list: domain -> alpha-2 code.
ALIASES = {"uk": "GB"}

# Generic domains and "eu": domain -> names in US, FR, DE, ES, IT, NL, BR, RU.
GENERIC = {
    "aero": ("Air transport", "Transport aérien", "Luftfahrt", "Transporte aéreo",
             "Trasporto aereo", "Luchtvaart", "Transporte aéreo", "Авиатранспорт"),
    "asia": ("Asia-Pacific", "Asie-Pacifique", "Asien-Pazifik", "Asia-Pacífico",
             "Asia-Pacifico", "Azië-Pacific", "Ásia-Pacífico", "Азиатско-Тихоокеанский регион"),
    "biz": ("Business", "Entreprises", "Unternehmen", "Negocios",
            "Imprese", "Bedrijven", "Negócios", "Бизнес"),
    "cat": ("Catalan", "Catalan", "Katalanisch", "Catalán",
            "Catalano", "Catalaans", "Catalão", "Каталонский"),
    "com": ("Commercial", "Commercial", "Kommerziell", "Comercial",
            "Commerciale", "Commercieel", "Comercial", "Коммерческий"),
    "coop": ("Cooperatives", "Coopératives", "Genossenschaften", "Cooperativas",
             "Cooperative", "Coöperaties", "Cooperativas", "Кооперативы"),
    "edu": ("Education", "Éducation", "Bildung", "Educación",
            "Istruzione", "Onderwijs", "Educação", "Образование"),
    "eu": ("European Union", "Union européenne", "Europäische Union", "Unión Europea",
           "Unione europea", "Europese Unie", "União Europeia", "Европейский союз"),
    "gov": ("US Government", "Gouvernement américain", "US-Regierung", "Gobierno de EE. UU.",
            "Governo USA", "Amerikaanse overheid", "Governo dos EUA", "Правительство США"),
    "info": ("Information", "Information", "Information", "Información",
             "Informazione", "Informatie", "Informação", "Информация"),
    "int": ("International organization", "Organisation internationale",
            "Internationale Organisation", "Organización internacional",
            "Organizzazione internazionale", "Internationale organisatie",
            "Organização internacional", "Международная организация"),
    "jobs": ("Employment", "Emploi", "Stellenangebote", "Empleo",
             "Lavoro", "Vacatures", "Empregos", "Трудоустройство"),
    "mil": ("US Military", "Armée américaine", "US-Militär", "Ejército de EE. UU.",
            "Forze armate USA", "Amerikaanse krijgsmacht", "Forças Armadas dos EUA",
            "Вооружённые силы США"),
    "mobi": ("Mobile", "Mobile", "Mobil", "Móvil",
             "Mobile", "Mobiel", "Móvel", "Мобильные"),
    "museum": ("Museums", "Musées", "Museen", "Museos",
               "Musei", "Musea", "Museus", "Музеи"),
    "name": ("Individuals", "Particuliers", "Privatpersonen", "Particulares",
             "Privati", "Particulieren", "Pessoas físicas", "Частные лица"),
    "net": ("Network", "Réseau", "Netzwerk", "Red",
            "Rete", "Netwerk", "Rede", "Сеть"),
    "org": ("Organization", "Organisation", "Organisation", "Organización",
            "Organizzazione", "Organisatie", "Organização", "Организация"),
    "post": ("Postal services", "Services postaux", "Postdienste", "Servicios postales",
             "Servizi postali", "Postdiensten", "Serviços postais", "Почтовые службы"),
    "pro": ("Professionals", "Professions libérales", "Freie Berufe", "Profesionales",
            "Professionisti", "Beroepsbeoefenaars", "Profissionais", "Профессионалы"),
    "tel": ("Contact information", "Coordonnées", "Kontaktdaten", "Datos de contacto",
            "Recapiti", "Contactgegevens", "Dados de contato", "Контактные данные"),
    "travel": ("Travel", "Voyage", "Reisen", "Viajes",
               "Viaggi", "Reizen", "Viagens", "Путешествия"),
}


def iso_codes_version():
    """The installed iso-codes version, for the report; empty when unknown."""
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "iso-codes"],
                             capture_output=True, text=True, check=False)
        return out.stdout.strip()
    except OSError:
        return ""


def country_names(countries, gettext_lang):
    """alpha-2 code -> name in the language."""
    if gettext_lang is None:
        translate = lambda text: text
    else:
        translate = gettext.translation("iso_3166-1", localedir=LOCALE_DIR,
                                        languages=[gettext_lang]).gettext
    names = {}
    for country in countries:
        common = country.get("common_name")
        name = translate(common) if common else translate(country["name"])
        names[country["alpha_2"]] = name
    return names


def check_field(text, what):
    """A field must not change the shape of its line."""
    if not text or text != text.strip() or any(c in text for c in ";\r\n"):
        sys.exit(f"unusable {what}: {text!r}")
    return text


def list_lines(countries, language_index, gettext_lang):
    names = country_names(countries, gettext_lang)
    entries = {code.lower(): name for code, name in names.items()}
    for domain, code in ALIASES.items():
        entries[domain] = names[code]
    for domain, translations in GENERIC.items():
        if domain in entries:
            sys.exit(f"generic domain {domain} is also a country code")
        entries[domain] = translations[language_index]
    return [f"{check_field(domain, 'domain')};{check_field(name, 'name')}"
            for domain, name in sorted(entries.items())]


def main():
    countries = json.loads(ISO_JSON.read_text(encoding="utf-8"))["3166-1"]
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    for index, (code, gettext_lang) in enumerate(LANGUAGES.items()):
        lines = list_lines(countries, index, gettext_lang)
        path = OUT_DIR / f"Domain_TLD_Countries_{code}.txt"
        path.write_bytes("\n".join(lines).encode("utf-8"))
        print(f"{path.name}: {len(lines)} lines")
    print(f"iso-codes {iso_codes_version() or '(version unknown)'}")


if __name__ == "__main__":
    main()
