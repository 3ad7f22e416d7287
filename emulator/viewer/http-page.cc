#include "http-page.h"

namespace rgb_matrix {
namespace emulator {

// Every LED is a disc of its colour, centred in a square of `pitch` CSS
// pixels, the panel's top left LED at the page's top left corner; ?pitch=N
// fixes the square's size, otherwise the panel fills the window.
const char kHttpPage[] = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width">
<title>rgbmatrix panel</title>
<style>
  body { margin: 0; background: #000; color: #bbb; font: 14px monospace; }
  canvas { display: block; }
  #bar { padding: 6px 8px; display: flex; gap: 16px; align-items: center; }
  button { font: inherit; }
</style>
</head>
<body>
<canvas id="panel" width="0" height="0"></canvas>
<div id="bar">
  <button id="snapshot" disabled>snapshot</button>
  <span id="size"></span>
  <span id="refresh"></span>
  <span id="state">connecting...</span>
</div>
<script>
"use strict";
const canvas = document.getElementById("panel");
const context = canvas.getContext("2d");
const fixedPitch = parseInt(new URLSearchParams(location.search).get("pitch"), 10);
const decoder = new TextDecoder("utf-8");
let latest = null;

function pitchFor(width, height) {
  if (fixedPitch >= 1 && fixedPitch <= 64) return fixedPitch;
  const room = Math.min(innerWidth / width, (innerHeight - 40) / height);
  return Math.max(2, Math.floor(room));
}

function draw(update) {
  const pitch = pitchFor(update.width, update.height);
  if (canvas.width !== update.width * pitch || canvas.height !== update.height * pitch) {
    canvas.width = update.width * pitch;
    canvas.height = update.height * pitch;
  }
  context.fillStyle = "#111";
  context.fillRect(0, 0, canvas.width, canvas.height);
  const radius = pitch > 2 ? pitch * 0.42 : pitch / 2;
  const rgb = update.rgb;
  for (let y = 0, i = 0; y < update.height; ++y) {
    for (let x = 0; x < update.width; ++x, i += 3) {
      context.fillStyle = "rgb(" + rgb[i] + "," + rgb[i + 1] + "," + rgb[i + 2] + ")";
      context.beginPath();
      context.arc((x + 0.5) * pitch, (y + 0.5) * pitch, radius, 0, 2 * Math.PI);
      context.fill();
    }
  }
  document.getElementById("size").textContent = update.width + "x" + update.height + " LEDs";
  document.getElementById("refresh").textContent = update.refresh ? "refresh:" + update.refresh : "";
  document.getElementById("state").textContent = update.ended ? "the program has ended: its last frame" : "live";
  document.getElementById("snapshot").disabled = false;
}

// Width, height (16 bits, little-endian), ended, reserved, the refresh
// line's length and bytes, then R, G, B per LED.
function decode(buffer) {
  const view = new DataView(buffer);
  const width = view.getUint16(0, true), height = view.getUint16(2, true);
  const textLength = view.getUint16(6, true);
  const rgb = new Uint8Array(buffer, 8 + textLength);
  if (rgb.length < width * height * 3) return null;
  return {
    width: width, height: height, ended: view.getUint8(4) === 1,
    refresh: decoder.decode(new Uint8Array(buffer, 8, textLength)), rgb: rgb,
  };
}

// At most one drawing per display frame, always of the newest update.
let pending = false;
function schedule(update) {
  latest = update;
  if (pending) return;
  pending = true;
  requestAnimationFrame(() => { pending = false; draw(latest); });
}

function connect() {
  const socket = new WebSocket("ws://" + location.host + "/ws");
  socket.binaryType = "arraybuffer";
  socket.onmessage = (event) => {
    const update = decode(event.data);
    if (update) schedule(update);
  };
  socket.onclose = () => {
    document.getElementById("state").textContent = "viewer gone: reconnecting...";
    setTimeout(connect, 1000);
  };
}

function two(n) { return (n < 10 ? "0" : "") + n; }
document.getElementById("snapshot").onclick = () => {
  const t = new Date();
  const name = "panel-" + t.getFullYear() + two(t.getMonth() + 1) + two(t.getDate()) +
      "-" + two(t.getHours()) + two(t.getMinutes()) + two(t.getSeconds()) + ".png";
  canvas.toBlob((blob) => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }, "image/png");
};
addEventListener("resize", () => { if (latest) draw(latest); });
connect();
</script>
</body>
</html>
)PAGE";

}  // namespace emulator
}  // namespace rgb_matrix
