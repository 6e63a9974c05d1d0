-- Crashes on the third update, the way data/mode.txt says.
local mode = string.gsub(file_load("mode.txt") or "none", "%s", "")
local frame = 0

function boot() end
function init() end

function update(dt)
  frame = frame + 1
  if frame ~= 3 then return end
  print("mode " .. mode)
  if mode == "null_write" then
    test_null_write()
  elseif mode == "corrupt_stack" then
    test_corrupt_stack()
  elseif mode == "missing_texture" then
    gfx_load_bitmap("no/such/image.png")
  else
    print("waiting for a signal")
  end
end

function render() end
