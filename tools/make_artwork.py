#!/usr/bin/env python3
"""Writes the app's SVG artwork into Resources/: icons, category icons, onboarding pictures, the
launch picture and the sample covers. One line style throughout: round caps and joins, ink #212122.
Run from the repository root: python3 tools/make_artwork.py"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
INK = "#212122"


def write(name, w, h, body, stroke=1.6):
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {w} {h}" width="{w}" height="{h}">'
           f'<g fill="none" stroke="{INK}" stroke-width="{stroke}" stroke-linecap="round" stroke-linejoin="round">'
           f'{body}</g></svg>\n')
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(svg)


def icon(name, body):
    write(name, 24, 24, body)


# --- interface icons (24 × 24) ---
ICONS = {
    "ic_chevron_left": '<path d="M15 5l-7 7 7 7"/>',
    "ic_close": '<path d="M6 6l12 12M18 6L6 18"/>',
    "ic_magnifying_glass": '<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5"/>',
    "ic_open": '<path d="M7 10l5 5 5-5"/>',
    # The two check marks keep a wide margin: buttons let their title overlap the icon's frame.
    "ic_select": '<circle cx="12" cy="12" r="7" fill="#212122"/><path d="M8.9 12.1l2.2 2.2 4-4.2" stroke="#FCF9ED"/>',
    "ic_unselect": '<circle cx="12" cy="12" r="7"/>',
    "ic_hand": '<path d="M9 11V4.8a1.5 1.5 0 013 0V10m0-1.2a1.5 1.5 0 013 0V11m0-1a1.5 1.5 0 013 0v4.5'
               'c0 3.6-2.4 6.5-6 6.5-2.6 0-4.1-1.2-5.3-3.3L4.5 13.4a1.4 1.4 0 012.3-1.6L9 14"/>',
    "ic_rain": '<path d="M7 15a4 4 0 01-.6-8A5.5 5.5 0 0117 7.5a3.8 3.8 0 01.5 7.5z"/>'
               '<path d="M8 18l-1 2.5M12 18l-1 2.5M16 18l-1 2.5"/>',
    "ic_forest": '<path d="M8 3l-4.5 8h3L3 17h10l-3.5-6h3z"/><path d="M8 17v4M17 8l-3 5h2l-2.5 4h7L18 13h2z"/><path d="M17 17v4"/>',
    "ic_bubble": '<circle cx="9" cy="14" r="5.5"/><circle cx="17" cy="7" r="3"/><circle cx="18.5" cy="16.5" r="1.8"/>'
                 '<path d="M6.5 12.5a3 3 0 012-2"/>',
    "ic_airplane": '<path d="M10.5 3.5c.8-1 2.2-1 3 0 .5.6.5 1.4.5 2.2V9.5l7 4.5v2l-7-2.2v4.4l2.2 1.8v1.6L12 20.5 7.8 21.6V20'
                   'L10 18.2v-4.4L3 16v-2l7-4.5V5.7c0-.8 0-1.6.5-2.2z"/>',
    "ic_wind": '<path d="M3 9h11a3 3 0 10-3-3"/><path d="M3 13h15a3 3 0 11-3 3"/><path d="M3 17h7"/>',
    # Player controls. Play, pause and listen sit on dark round buttons, so they are drawn light.
    "ic_play": '<path d="M8.5 5.5v13l10-6.5z" fill="#FDFDFB" stroke="#FDFDFB"/>',
    "ic_pause": '<path d="M8.5 5.5v13M15.5 5.5v13" stroke="#FDFDFB" stroke-width="3"/>',
    "ic_listen": '<path d="M4 14v-2a8 8 0 0116 0v2" stroke="#FDFDFB"/>'
                 '<rect x="3.5" y="13.5" width="4" height="6" rx="1.5" stroke="#FDFDFB"/>'
                 '<rect x="16.5" y="13.5" width="4" height="6" rx="1.5" stroke="#FDFDFB"/>',
    "ic_next": '<path d="M5 5.5v13l9.5-6.5z"/><path d="M18.5 5.5v13"/>',
    "ic_back": '<path d="M19 5.5v13L9.5 12z"/><path d="M5.5 5.5v13"/>',
    "ic_5s_back": '<path d="M5.5 8.5A8 8 0 1112 20"/><path d="M5 4v4.8h4.8"/>'
                  '<path d="M13.8 8.5h-3.3l-.4 3.2a2.2 2.2 0 113 2.9 2.3 2.3 0 01-3 .4" stroke-width="1.4"/>',
    "ic_5s_next": '<path d="M18.5 8.5A8 8 0 1012 20"/><path d="M19 4v4.8h-4.8"/>'
                  '<path d="M13.8 8.5h-3.3l-.4 3.2a2.2 2.2 0 113 2.9 2.3 2.3 0 01-3 .4" stroke-width="1.4"/>',
    # Background-noise sounds.
    "ic_clock": '<circle cx="12" cy="12" r="8.5"/><path d="M12 7v5l3.5 2"/>',
    "ic_stream": '<path d="M3 8c3-2 6 2 9 0s6-2 9 0M3 12.5c3-2 6 2 9 0s6-2 9 0M3 17c3-2 6 2 9 0s6-2 9 0"/>',
    "ic_pink_noise": '<path d="M3 12h2l1.5-5 2 10 2-12 2 14 2-10 2 6 1.5-3H21"/>',
    "ic_night": '<path d="M19.5 14.5A8 8 0 019.5 4.5a8 8 0 1010 10z"/><path d="M16 4.5v3M14.5 6h3"/>',
    "ic_bon_fire": '<path d="M12 3c1 3.5 5 5 5 9.5a5 5 0 01-10 0c0-2.2 1-3.5 2-4.5.2 1.6 1 2.5 2 3 .3-2.8-.4-5.5 1-8z"/>'
                   '<path d="M4 20.5l16-3M4 17.5l16 3"/>',
    "ic_sea_wave": '<path d="M2.5 15c2.5 0 2.5-2 5-2s2.5 2 5 2 2.5-2 5-2 2.5 2 4 2"/><path d="M2.5 19.5c2.5 0 2.5-2 5-2s2.5 2 5 2 2.5-2 5-2 2.5 2 4 2"/>'
                   '<path d="M6 10.5c.5-3.5 3-6 6.5-6 2.2 0 3.8 1 4.5 2.5-2.2-.6-4 .4-4 2.5"/>',
    "ic_radio": '<rect x="3" y="8" width="18" height="12" rx="2"/><path d="M7 8l9-4.5"/><circle cx="15.5" cy="14" r="3"/><path d="M6.5 12h3M6.5 15h3"/>',
    "ic_supermarket": '<path d="M3 4h2.5l2.2 10.5h10.5L20.5 7H6.5"/><circle cx="9" cy="19" r="1.5"/><circle cx="17" cy="19" r="1.5"/>',
    "ic_space": '<circle cx="12" cy="12" r="5"/><path d="M3.5 16c-1.5-2 2.5-5.5 8.5-7.8s10.5-2.3 11.5-.2"/><path d="M19 4.5v2M18 5.5h2M5 4v1.5M4.3 4.8h1.4"/>',
    "ic_kettle_boiling": '<path d="M6 20h12l-1-9.5a2 2 0 00-2-1.8H9a2 2 0 00-2 1.8z"/><path d="M17.2 12.5l2.8-2v4l-2.5 2M10 8.7V7.5h4v1.2"/>'
                         '<path d="M9.5 5c-.6-.8.6-1.6 0-2.5M13.5 5c-.6-.8.6-1.6 0-2.5"/>',
    "ic_beach": '<path d="M4 12a8 8 0 0116 0z"/><path d="M12 12v9M12 4v0"/><path d="M3 21h18"/>',
    "ic_bird": '<path d="M4 13c2 4 7 6 11 3.5L21 12l-4.5-.5a4 4 0 00-7.5 1.5C7 13.5 5.5 13.5 4 13z"/><circle cx="14.5" cy="10.5" r=".4"/><path d="M9.5 16.5l-2 4"/>',
    "ic_fan": '<circle cx="12" cy="10" r="1.5"/><path d="M12 8.5c-.5-3 1-5.5 3-5 2 .5 1.5 4-1.6 5.8M13.3 10.8c2.5 1.6 3.5 4.3 2 5.6-1.5 1.3-4-1-3.8-4.9M10.6 10.6c-2.6 1.3-5.4.7-5.6-1.3-.2-2 3.2-2.9 5.8-.8"/>'
              '<path d="M12 11.5V20M8 21h8"/>',
    "ic_pencil": '<path d="M15.5 4.5l4 4L9 19H5v-4z"/><path d="M13 7l4 4"/>',
    "ic_white_noise": '<path d="M3 12h1.5M6 8v8M9 5v14M12 9v6M15 6.5v11M18 9.5v5M20.5 12H21"/>',
    "ic_hair_dryer": '<path d="M14 5.5a5 5 0 010 10H9.5l-5-2.5v-5l5-2.5z"/><circle cx="14" cy="10.5" r="1.8"/><path d="M11 15.5l1.5 6h3l-1-6"/>',
    # The music and white-noise screens.
    "ic_noise_white": '<path d="M4 14v-2a8 8 0 0116 0v2"/><rect x="3.5" y="13.5" width="4" height="6" rx="1.5"/>'
                      '<rect x="16.5" y="13.5" width="4" height="6" rx="1.5"/>',
    "ic_more": '<path d="M12 6v12M6 12h12"/>',
    "ic_setting": '<circle cx="12" cy="12" r="3"/><path d="M12 3v2.5M12 18.5V21M3 12h2.5M18.5 12H21M5.6 5.6l1.8 1.8M16.6 16.6l1.8 1.8M5.6 18.4l1.8-1.8M16.6 7.4l1.8-1.8"/>',
    "ic_remove": '<circle cx="12" cy="12" r="9" fill="#F37580" stroke="#F37580"/><path d="M8 12h8" stroke="#FDFDFB" stroke-width="2"/>',
    "ic_volume": '<path d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z"/><path d="M15.5 9a4 4 0 010 6M18 6.5a7.5 7.5 0 010 11"/>',
    "thumb_slider": '<circle cx="12" cy="12" r="7" fill="#111111" stroke="#111111"/>',
    "thumb_slider_dark_mode": '<circle cx="12" cy="12" r="7" fill="#FDFDFB" stroke="#FDFDFB"/>',
}

CATEGORIES = {
    "business": '<rect x="3" y="7.5" width="18" height="12" rx="2"/><path d="M9 7.5V5.5a1.5 1.5 0 011.5-1.5h3A1.5 1.5 0 0115 5.5v2M3 13h18M11 13v1.5h2V13"/>',
    "psychology": '<path d="M15.5 20v-3h2a1.5 1.5 0 001.5-1.5V13l1.5-.5-1.5-3A7 7 0 005 9.5c0 2.3 1 4.2 2.5 5.3V20"/>'
                  '<path d="M10 8.5a2 2 0 013.5 1.3c0 1.2-1.5 1.5-1.5 2.7"/><circle cx="12" cy="14.6" r=".3"/>',
    "self_help": '<path d="M12 20c-4.5-3-8-6-8-9.5A4 4 0 0112 8a4 4 0 018 2.5c0 3.5-3.5 6.5-8 9.5z"/><path d="M12 8V4m0 0c1.5 0 2.5-1 3-2m-3 2c-1.5 0-2.5-1-3-2"/>',
    "history": '<path d="M7 3h10M7 21h10M8 3c0 5 8 4 8 9s-8 4-8 9M16 3c0 5-8 4-8 9s8 4 8 9"/><path d="M10 18h4"/>',
    "science": '<path d="M9.5 3h5M10 3v6l-5.3 9.3A1.8 1.8 0 006.3 21h11.4a1.8 1.8 0 001.6-2.7L14 9V3"/><path d="M7 15h10"/>',
    "philosophy": '<path d="M4 20h16M5 17h14M6 8h12M12 3l8 5H4z"/><path d="M8 8v9M12 8v9M16 8v9"/>',
    "health": '<path d="M12 20s-8-4.6-8-10.2A4.3 4.3 0 0112 7.2a4.3 4.3 0 018 2.6C20 15.4 12 20 12 20z"/><path d="M6 12.5h3l1.5-3 2.5 6 1.5-3h3.5"/>',
    "biography": '<circle cx="12" cy="7.5" r="3.5"/><path d="M5 20.5a7 7 0 0114 0"/>',
    "fiction": '<path d="M20 4c-7 .5-12 5-13 13l-2.5 3"/><path d="M20 4c-1 6-4.5 10.5-11 11.5M11.5 10.5l3 .5"/>',
    "personal_development": '<path d="M3 20h5v-4.5h4.5V11H17V6.5h4"/><path d="M14 3.5h4.5V8"/><path d="M18.5 3.5L13 9"/>',
}


def empty_picture():
    # A bare shelf with a single leaning book: the empty-state picture (shown 60 × 60).
    body = ('<path d="M6 44h36"/><path d="M12 44V22a2 2 0 012-2h4a2 2 0 012 2v22"/>'
            '<path d="M24 44l5.4-19.3a2 2 0 012.5-1.4l3.8 1.1a2 2 0 011.4 2.5L32 44"/>'
            '<path d="M15 26h2M15 29h2"/><path d="M34 12l1 2.5 2.5 1-2.5 1-1 2.5-1-2.5-2.5-1 2.5-1z"/>')
    write("ic_empty", 48, 48, body, stroke=2)


def logo_mark(x, y, size, stroke):
    # An open book with a leaf rising from its spine: the app's emblem, drawn in a 48 × 48 box.
    k = size / 48.0
    return (f'<g transform="translate({x} {y}) scale({k:.3f})" stroke-width="{stroke / k:.2f}">'
            '<path d="M24 16C18 11 10 10 4 11V38C10 37 18 38 24 42z" fill="#FDFDFB"/>'
            '<path d="M24 16C30 11 38 10 44 11V38C38 37 30 38 24 42z" fill="#FDFDFB"/>'
            '<path d="M24 16V42"/>'
            '<path d="M24 16C24 9 28 4 35 3C35 10 31 15 24 16z" fill="#F37580"/></g>')


def morvane():
    # The maker's mark: a monogram in a ring.
    body = ('<circle cx="20" cy="20" r="17"/>'
            '<path stroke-width="2" d="M11 27V13l9 10 9-10v14"/>')
    write("icon_morvane", 40, 40, body)


def launch():
    body = ('<rect x="0" y="0" width="393" height="852" fill="#FCF9ED" stroke="none"/>'
            '<circle cx="196.5" cy="380" r="150" fill="#F2E8D5" stroke="none"/>'
            '<circle cx="196.5" cy="380" r="185" stroke="#E2D7C0" stroke-width="1.5"/>'
            + logo_mark(136.5, 320, 120, 4))
    write("LaunchImage", 393, 852, body)


# --- onboarding: four pages per design, full-screen; the lower part stays calm for the text ---
def books_row(x, y, colours):
    out = ""
    widths = [26, 34, 22, 30, 26]
    heights = [120, 140, 110, 150, 128]
    cx = x
    for i, c in enumerate(colours):
        w, h = widths[i % 5], heights[i % 5]
        out += f'<rect x="{cx}" y="{y - h}" width="{w}" height="{h}" rx="3" fill="{c}" stroke-width="3"/>'
        out += f'<path stroke-width="2.5" d="M{cx + 6} {y - h + 18}h{w - 12}M{cx + 6} {y - h + 26}h{w - 12}"/>'
        cx += w + 6
    return out


def scene(kind, accent, soft):
    cx, cy = 196.5, 330
    if kind == 1:  # find a book
        return (books_row(115, 420, [accent, "#F5EEDF", soft, "#FDFDFB", accent]) +
                '<path stroke-width="3" d="M70 420h253"/>'
                f'<circle cx="238" cy="250" r="62" fill="#FDFDFB" fill-opacity=".7" stroke-width="6"/>'
                '<path stroke-width="10" d="M283 296l46 46"/>'
                '<path stroke-width="3" d="M214 236a30 30 0 0124-18"/>')
    if kind == 2:  # choose how it is summarised
        rows = ""
        for i, (w, on) in enumerate([(150, True), (110, False), (170, True), (90, False)]):
            y = 200 + i * 62
            rows += (f'<rect x="90" y="{y}" width="213" height="44" rx="22" fill="{accent if on else "#FDFDFB"}" stroke-width="3"/>'
                     f'<path stroke-width="3" d="M112 {y + 22}h{w - 60}"/>'
                     f'<circle cx="278" cy="{y + 22}" r="10" fill="{"#FDFDFB" if on else "none"}" stroke-width="3"/>')
        return rows + f'<path stroke-width="3" d="M316 170l6 14 14 6-14 6-6 14-6-14-14-6 14-6z" fill="{soft}"/>'
    if kind == 3:  # read the summary
        lines = "".join(f'<path stroke-width="3" d="M{x} {y}h{w}"/>'
                        for x, w in ((84, 90), (219, 90)) for y in range(250, 400, 22))
        return (f'<path stroke-width="4" fill="#FDFDFB" d="M196.5 440c-40-26-90-28-132-22V214c42-6 92-4 132 22 40-26 90-28 132-22v204c-42-6-92-4-132 22z"/>'
                '<path stroke-width="4" d="M196.5 236v204"/>' + lines +
                f'<path stroke-width="3" fill="{accent}" d="M250 208v70l14-12 14 12v-74"/>')
    # listen to it
    waves = "".join(f'<path stroke-width="4" d="M{196.5 + side * dx} {386 - h / 2}a{h * 0.7} {h * 0.7} 0 0 {1 if side > 0 else 0} 0 {h}"/>'
                    for dx, h in ((128, 60), (146, 96)) for side in (1, -1))
    return (f'<path stroke-width="6" d="M106 360v-30a90.5 90.5 0 01181 0v30"/>'
            f'<rect x="86" y="340" width="46" height="92" rx="18" fill="{accent}" stroke-width="5"/>'
            f'<rect x="261" y="340" width="46" height="92" rx="18" fill="{accent}" stroke-width="5"/>'
            + waves +
            f'<path stroke-width="3" d="M178 300v50M196.5 280v90M215 305v40M160 318v14M233 318v14" stroke="{INK}"/>')


def onboarding():
    designs = {
        "onboarding_v1": ("#FCF9ED", "#F2E8D5", ["#F37580", "#E9DFC8", "#B5B4B4", "#F37580"], "#F5EEDF"),
        "onboarding_v2": ("#F0ECE5", "#FDFDFB", ["#E2D7C0", "#F37580", "#E9DFC8", "#E2D7C0"], "#F2E8D5"),
    }
    for name, (bg, disc, accents, soft) in designs.items():
        for page in range(1, 5):
            accent = accents[page - 1]
            if name == "onboarding_v1":
                backdrop = (f'<rect width="393" height="852" fill="{bg}" stroke="none"/>'
                            f'<circle cx="196.5" cy="320" r="170" fill="{disc}" stroke="none"/>')
            else:
                backdrop = (f'<rect width="393" height="852" fill="{bg}" stroke="none"/>'
                            f'<rect x="36" y="110" width="321" height="410" rx="40" fill="{disc}" stroke-width="3"/>'
                            f'<circle cx="60" cy="86" r="6" fill="{accent}" stroke="none"/>'
                            f'<circle cx="336" cy="548" r="9" fill="{accent}" stroke="none"/>')
            sparkles = "".join(f'<path stroke-width="2.5" d="M{x} {y - 9}v18M{x - 9} {y}h18"/>'
                               for x, y in ((64, 150), (334, 110), (318, 470))[: page % 3 + 1])
            write(f"{name}_{page}", 393, 852, backdrop + scene(page, accent, soft) + sparkles)


# --- sample covers (200 × 300) ---
# The app prints a book's title and author over its cover, at places that differ from screen to
# screen, in a light text on dark covers and a dark text on light ones. So every colour of a cover
# stays on its background's side: on a dark cover no colour is lighter than DARK_MAX, on a light one
# none is darker than LIGHT_MIN (relative luminance), which keeps both texts at a contrast ratio of
# 4.5 or more anywhere on the cover (off-white #FDFDFB over DARK_MAX, ink #212122 over LIGHT_MIN).
DARK_MAX = 0.13
LIGHT_MIN = 0.34


def luminance(colour):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def toned(colour, dark):
    """The colour moved towards black (dark cover) or white (light cover) until it keeps its side."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    target = 0 if dark else 255
    step = 0
    while (luminance(colour) > DARK_MAX) if dark else (luminance(colour) < LIGHT_MIN):
        step += 1
        mix = min(1.0, step * 0.04)
        colour = "#" + "".join(f"{round(c + (target - c) * mix):02X}" for c in (r, g, b))
    return colour


def cover(n, bg, fg, art):
    import re
    dark = luminance(bg) < 0.25
    frame = f'<rect x="10" y="10" width="180" height="280" rx="2" stroke="{fg}" stroke-opacity=".55" stroke-width="1.2"/>'
    body = re.sub(r"#[0-9A-Fa-f]{6}", lambda m: toned(m.group(0).upper(), dark), art + frame)
    write(f"book_sample_{n}", 200, 300, f'<rect width="200" height="300" fill="{bg}" stroke="none"/>' + body)


def covers():
    d = []
    # 1 sun over the sea
    d.append(("#1F3A5F", "#F4C26B", '<circle cx="100" cy="130" r="46" fill="#F4C26B" stroke="none"/>'
              '<rect x="10" y="140" width="180" height="60" fill="#1F3A5F" stroke="none"/>'
              + "".join(f'<path stroke="#F4C26B" stroke-width="2" d="M{50 + i * 6} {150 + i * 10}h{100 - i * 12}"/>' for i in range(5)),
              "#F4C26B"))
    # 2 stripes
    d.append(("#2E6F6A", "#E9F2EF", "".join(f'<rect x="{30 + i * 24}" y="40" width="12" height="170" rx="6" fill="{c}" stroke="none"/>'
              for i, c in enumerate(["#E9F2EF", "#8CC2B6", "#E9F2EF", "#5FA394", "#E9F2EF", "#8CC2B6"])), "#E9F2EF"))
    # 3 mountains
    d.append(("#E8EFE3", "#2F4A3A", '<path fill="#9DB89A" stroke="none" d="M10 210l55-90 40 55 30-35 55 70z"/>'
              '<path fill="#2F4A3A" stroke="none" d="M10 210l40-40 35 25 45-60 60 75z"/>'
              '<circle cx="148" cy="70" r="14" fill="#E0A458" stroke="none"/>', "#2F4A3A"))
    # 4 waves
    d.append(("#F3EFE6", "#24517A", "".join(f'<path stroke="#24517A" stroke-width="3" d="M20 {70 + i * 22}q20-14 40 0t40 0 40 0 40 0"/>'
              for i in range(7)), "#24517A"))
    # 5 dot grid
    d.append(("#6B1E2E", "#F6E7D8", "".join(f'<circle cx="{40 + x * 24}" cy="{50 + y * 24}" r="{3 + ((x + y) % 3)}" fill="#F6E7D8" stroke="none"/>'
              for x in range(6) for y in range(7)), "#F6E7D8"))
    # 6 half disc
    # (light: the shelf's "Add book" plank prints its ink label on this cover)
    d.append(("#F2E8D5", "#B9852E", '<path fill="#E3C27A" stroke="none" d="M30 190a70 70 0 01140 0z"/>'
              '<path stroke="#B9852E" stroke-width="2" d="M30 205h140"/><circle cx="100" cy="80" r="10" fill="none" stroke="#B9852E" stroke-width="2"/>', "#B9852E"))
    # 7 diagonal bands
    d.append(("#FBE3D6", "#B5483B", '<path fill="#F3A683" stroke="none" d="M10 170L190 60v50L10 220z"/>'
              '<path fill="#B5483B" stroke="none" d="M10 120L190 10v40L10 160z"/>', "#B5483B"))
    # 8 moon and stars
    d.append(("#2D2446", "#EDE3C4", '<path fill="#EDE3C4" stroke="none" d="M120 60A50 50 0 1 0 120 160A40 40 0 1 1 120 60z"/>'
              + "".join(f'<path stroke="#EDE3C4" stroke-width="1.5" d="M{x} {y - 4}v8M{x - 4} {y}h8"/>' for x, y in ((50, 60), (160, 180), (60, 190), (150, 40), (40, 130))),
              "#EDE3C4"))
    # 9 leaves
    leaves = "".join(f'<g transform="rotate({a} 100 200)"><path fill="{c}" stroke="none" d="M100 200c-22-40-22-90 0-130 22 40 22 90 0 130z"/>'
                     f'<path stroke="#3E5641" stroke-width="1.2" d="M100 195V80"/></g>' for a, c in ((-40, "#A3B18A"), (0, "#588157"), (40, "#A3B18A")))
    d.append(("#EEF0E5", "#3E5641", leaves, "#3E5641"))
    # 10 triangles
    d.append(("#151515", "#C9A227", "".join(f'<path fill="none" stroke="#C9A227" stroke-width="2" d="M100 {40 + i * 18}l{60 - i * 10} {110 - i * 18}H{40 + i * 10}z"/>'
              for i in range(5)), "#C9A227"))
    # 11 circle and line
    d.append(("#F7F4EC", "#1E1E1E", '<circle cx="100" cy="125" r="55" fill="#E76F51" stroke="none"/>'
              '<path stroke="#1E1E1E" stroke-width="2" d="M30 125h140"/>', "#1E1E1E"))
    # 12 tiles
    d.append(("#8E3A28", "#F6E8D6", "".join(f'<path stroke="#F6E8D6" stroke-width="2" fill="none" d="M{30 + x * 35} {40 + y * 35}'
              f'{"a17.5 17.5 0 0135 0" if (x + y) % 2 else "a17.5 17.5 0 0035 0"}"/>' for x in range(4) for y in range(5)), "#F6E8D6"))
    # 13 nested squares
    d.append(("#1D3557", "#F1FAEE", "".join(f'<rect x="{40 + i * 12}" y="{50 + i * 12}" width="{120 - i * 24}" height="{120 - i * 24}" '
              f'fill="none" stroke="{"#F1FAEE" if i % 2 == 0 else "#A8DADC"}" stroke-width="2" transform="rotate({i * 6} 100 110)"/>' for i in range(5)), "#F1FAEE"))
    for i, (bg, fg, art, _) in enumerate(d, start=1):
        cover(i, bg, fg, art)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body in ICONS.items():
        icon(name, body)
    for name, body in CATEGORIES.items():
        icon("ic_category_" + name, body)
    empty_picture()
    morvane()
    launch()
    onboarding()
    covers()


if __name__ == "__main__":
    main()
