# The clicks and typing that make the Moss Sword in the weapon window: Sword, One, No, the values
# of tests/data/moss-sword-fields.tsv and Longsword. Sourced by the scripts that drive the real
# windows; they define click WINDOW X Y, type_into WINDOW X Y TEXT and keys KEY... for their own
# display.
here_common=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
moss_sword_fields=$here_common/../data/moss-sword-fields.tsv
# Where a control of a window is, from the window's form file: ui_at FORM CONTROL [FROM_LEFT].
ui_at() { python3 -B "$here_common/ui_point.py" "$here_common/../../forms/$1.ui" "${@:2}"; }
# The start window's controls lie below its menu bar, whose height is the style's.
menu_bar=22
fill_moss_sword() {
  local weaps=$1 box name value
  # shellcheck disable=SC2046 # each place is two words
  click "$weaps" $(ui_at frmWeaps optSword 6)
  # shellcheck disable=SC2046
  click "$weaps" $(ui_at frmWeaps optOnehand 6)
  # shellcheck disable=SC2046
  click "$weaps" $(ui_at frmWeaps Option1 6) # No
  while IFS=$'\t' read -r box name value; do
    # shellcheck disable=SC2046
    type_into "$weaps" $(ui_at frmWeaps "$box" 10) "$value"
  done <"$moss_sword_fields"
  # The graphic list by the keyboard, closed: a key in the open list closes it unheard under
  # Wine 10 with Qt 6.8, and so Escape closes it, and Down from no choice goes row by row.
  # shellcheck disable=SC2046
  click "$weaps" $(ui_at frmWeaps cmbWeapID) # the graphic list, which opens
  keys Escape
  keys Down Down Down # Longsword
}

# Where the start window's Go! and the weapon window's Generate! are.
read -r go_x go_y < <(ui_at frmMain cmdWeaps)
go_at=("$go_x" $((go_y + menu_bar)))
read -ra generate_at < <(ui_at frmWeaps cmdGenerate)
