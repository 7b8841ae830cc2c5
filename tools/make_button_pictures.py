#!/usr/bin/env python3
"""Writes the 36 standard pictures of the Diagram's buttons as SVG drawings,
data/icons/buttons/button_00.svg .. button_35.svg, numbered as the buttons
store them (a new link button shows picture 2, load buttons 30, save
buttons 31). Run from the repository root: python3 tools/make_button_pictures.py
"""
import os

STROKE = "#24406e"
FILL = "#dbe7f7"
ACCENT = "#c0392b"

# One drawing per picture number: SVG elements in a 24 x 24 box.
PICTURES = [
    # 0 plain face
    '<rect x="4.5" y="4.5" width="15" height="15" rx="2" fill="#ffffff"/>',
    # 1 arrow right
    '<path d="M4 12h14M13 7l5 5-5 5"/>',
    # 2 link
    '<rect x="3.5" y="9" width="9" height="6" rx="3"/><rect x="11.5" y="9" width="9" height="6" rx="3"/>',
    # 3 arrow left
    '<path d="M20 12H6M11 7l-5 5 5 5"/>',
    # 4 arrow up
    '<path d="M12 20V6M7 11l5-5 5 5"/>',
    # 5 arrow down
    '<path d="M12 4v14M7 13l5 5 5-5"/>',
    # 6 home
    f'<path d="M4 12l8-7 8 7" /><path d="M6.5 10.5v9h11v-9" fill="{FILL}"/>',
    # 7 document
    f'<path d="M6.5 3.5h8l4 4v13h-12z" fill="#ffffff"/><path d="M14.5 3.5v4h4M9 12h6M9 15h6M9 18h4"/>',
    # 8 folder
    f'<path d="M3.5 7.5h6l2 2h9v10h-17z" fill="{FILL}"/>',
    # 9 question mark
    '<circle cx="12" cy="12" r="8.5" fill="#ffffff"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7"/>'
    '<circle cx="12" cy="16.8" r=".6" fill="#24406e"/>',
    # 10 printer
    f'<rect x="7.5" y="3.5" width="9" height="5" fill="#ffffff"/><rect x="3.5" y="8.5" width="17" height="8" '
    f'fill="{FILL}"/><rect x="7.5" y="13.5" width="9" height="7" fill="#ffffff"/>',
    # 11 plot
    f'<path d="M4 4v16h16"/><path d="M6 16l4-5 3 3 6-8" stroke="{ACCENT}"/>',
    # 12 play
    f'<path d="M8 5l11 7-11 7z" fill="{FILL}"/>',
    # 13 stop
    f'<rect x="6.5" y="6.5" width="11" height="11" fill="{FILL}"/>',
    # 14 pause
    '<path d="M9 6v12M15 6v12" stroke-width="3"/>',
    # 15 gear
    f'<circle cx="12" cy="12" r="3" fill="{FILL}"/><path d="M12 3v3M12 18v3M3 12h3M18 12h3M5.6 5.6l2.1 2.1'
    f'M16.3 16.3l2.1 2.1M5.6 18.4l2.1-2.1M16.3 7.7l2.1-2.1"/>',
    # 16 calculator
    f'<rect x="5.5" y="3.5" width="13" height="17" rx="1" fill="#ffffff"/><rect x="8" y="6" width="8" height="3" '
    f'fill="{FILL}"/><path d="M8.5 12.5h1M11.5 12.5h1M14.5 12.5h1M8.5 15.5h1M11.5 15.5h1M14.5 15.5h1M8.5 18h7"/>',
    # 17 magnifier
    '<circle cx="10" cy="10" r="5.5" fill="#ffffff"/><path d="M14 14l6 6" stroke-width="2"/>',
    # 18 floppy disk
    f'<path d="M4.5 4.5h12l3 3v12h-15z" fill="{FILL}"/><rect x="7.5" y="4.5" width="8" height="5" fill="#ffffff"/>'
    '<rect x="7.5" y="13.5" width="9" height="6" fill="#ffffff"/>',
    # 19 open folder
    f'<path d="M3.5 18.5v-11h6l2 2h7v3" fill="{FILL}"/><path d="M3.5 18.5l3-6h15l-3 6z" fill="#ffffff"/>',
    # 20 table
    '<rect x="3.5" y="5.5" width="17" height="13" fill="#ffffff"/><path d="M3.5 9.5h17M3.5 14h17M9.5 5.5v13M15 5.5v13"/>',
    # 21 check
    '<path d="M5 12.5l4.5 4.5L19 7" stroke-width="2"/>',
    # 22 cross
    f'<path d="M6 6l12 12M18 6L6 18" stroke="{ACCENT}" stroke-width="2"/>',
    # 23 information
    '<circle cx="12" cy="12" r="8.5" fill="#ffffff"/><path d="M12 11v6"/><circle cx="12" cy="7.8" r=".7" fill="#24406e"/>',
    # 24 star
    f'<path d="M12 3.5l2.6 5.4 5.9.8-4.3 4.1 1 5.8L12 16.8l-5.2 2.8 1-5.8-4.3-4.1 5.9-.8z" fill="{FILL}"/>',
    # 25 lightning
    f'<path d="M13.5 3L6 13.5h5L9.5 21 18 10h-5.5z" fill="#f5d76e"/>',
    # 26 thermometer
    f'<path d="M10 14.5V5a2 2 0 0 1 4 0v9.5a4 4 0 1 1-4 0z" fill="#ffffff"/><circle cx="12" cy="17.5" r="2" '
    f'fill="{ACCENT}" stroke="none"/>',
    # 27 drop
    f'<path d="M12 3.5c3 4.5 6 7.8 6 10.8a6 6 0 0 1-12 0c0-3 3-6.3 6-10.8z" fill="{FILL}"/>',
    # 28 flame
    f'<path d="M12 3c1 4 5 6 5 11a5 5 0 0 1-10 0c0-2.5 1.5-4 2.5-5 .3 2 1.2 3 2.3 3.3C11.5 9.5 11 6.5 12 3z" '
    f'fill="#f0a35e"/>',
    # 29 pump
    f'<circle cx="12" cy="12" r="7.5" fill="#ffffff"/><path d="M9 8l7 4-7 4z" fill="{FILL}"/>',
    # 30 load (into the box)
    f'<path d="M4.5 14.5v5h15v-5"/><path d="M12 3.5v11M8 10.5l4 4 4-4" stroke="{ACCENT}"/>',
    # 31 save (out of the box)
    f'<path d="M4.5 14.5v5h15v-5"/><path d="M12 14.5v-11M8 7.5l4-4 4 4" stroke="{ACCENT}"/>',
    # 32 window
    f'<rect x="3.5" y="4.5" width="17" height="15" fill="#ffffff"/><rect x="3.5" y="4.5" width="17" height="3.5" '
    f'fill="{FILL}"/>',
    # 33 macro
    '<rect x="3.5" y="5.5" width="17" height="13" rx="1.5" fill="#ffffff"/><path d="M7 15.5v-7l5 5 5-5v7"/>',
    # 34 lookup file
    '<rect x="3.5" y="4.5" width="12" height="13" fill="#ffffff"/><path d="M3.5 8.5h12M7.5 4.5v13"/>'
    '<circle cx="16" cy="15" r="3.5" fill="#ffffff"/><path d="M18.5 17.5l2.5 2.5"/>',
    # 35 exit
    f'<path d="M13.5 4.5h-8v15h8"/><path d="M10 12h10M16.5 8.5L20 12l-3.5 3.5" stroke="{ACCENT}"/>',
]


def main():
    assert len(PICTURES) == 36
    folder = os.path.join("data", "icons", "buttons")
    os.makedirs(folder, exist_ok=True)
    for n, body in enumerate(PICTURES):
        svg = (
            '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" '
            f'stroke="{STROKE}" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round">\n{body}\n</svg>\n'
        )
        with open(os.path.join(folder, f"button_{n:02d}.svg"), "w") as f:
            f.write(svg)


if __name__ == "__main__":
    main()
