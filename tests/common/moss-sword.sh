# The clicks and typing that make the Moss Sword in the weapon window: Sword, One, No, the values
# of tests/data/moss-sword-fields.tsv and Longsword. Sourced by the scripts that drive the real
# windows; they define click WINDOW X Y, type_into WINDOW X Y TEXT and keys KEY... for their own
# display.
moss_sword_fields=$(dirname "${BASH_SOURCE[0]}")/../data/moss-sword-fields.tsv
# Where each box is in the weapon window.
declare -A moss_sword_box_at=([txtItemdef]="362 41" [txtName]="362 65" [txtColor]="362 89"
  [txtDammin]="362 113" [txtDammax]="426 113" [txtStrength]="362 137" [txtWeight]="362 161"
  [txtHP]="362 185")
fill_moss_sword() {
  local weaps=$1 box name value at
  click "$weaps" 54 56  # Sword
  click "$weaps" 62 280 # One
  click "$weaps" 62 368 # No
  while IFS=$'\t' read -r box name value; do
    at=${moss_sword_box_at[$box]:?no place for the box $box}
    # shellcheck disable=SC2086 # the place is two words
    type_into "$weaps" $at "$value"
  done <"$moss_sword_fields"
  # The graphic list by the keyboard, closed: a key in the open list closes it unheard under
  # Wine 10 with Qt 6.8, and so Escape closes it, and Down from no choice goes row by row.
  click "$weaps" 322 298 # the graphic list, which opens
  keys Escape
  keys Down Down Down # Longsword
}

# Where the start window's Go! and the weapon window's Generate! are.
go_at=(348 247)
generate_at=(224 376)
