# The clicks and typing that make the Moss Sword in the weapon window: Sword, One, No, the seven
# values and the colour, and Longsword. Sourced by the scripts that drive the real windows; they
# define click WINDOW X Y, type_into WINDOW X Y TEXT and keys KEY... for their own display.
fill_moss_sword() {
  local weaps=$1
  click "$weaps" 54 56  # Sword
  click "$weaps" 62 280 # One
  click "$weaps" 62 368 # No
  type_into "$weaps" 362 41 "I_New_Sword"
  type_into "$weaps" 362 65 "Moss Sword"
  type_into "$weaps" 362 89 "025"
  type_into "$weaps" 362 113 "5"
  type_into "$weaps" 426 113 "10"
  type_into "$weaps" 362 137 "40"
  type_into "$weaps" 362 161 "6"
  type_into "$weaps" 362 185 "120"
  click "$weaps" 322 298 # the graphic list
  keys Down Down Return  # Longsword
}

# Where the start window's Go! and the weapon window's Generate! are.
go_at=(348 247)
generate_at=(224 376)
