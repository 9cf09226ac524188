/*
 * Serves the live page as one fixed string. Its script takes a token from sessionStorage, asks GET
 * /api/v1/scales with it as a Bearer header, and shows the token form on a 401. Otherwise it
 * builds one row per listed scale and opens a WebSocket on /api/v1/stream, with the token as the
 * only subprotocol when there is one. Each message is parsed as one reading and shown by its scale
 * number. A closed socket reconnects after 2 s, and the ages are refreshed every 250 ms.
 */
#include "BridgePage.h"

// The view points at a string literal with static storage, so it never dangles and nothing is
// copied. The "html" delimiter lets the text hold ")" followed by a quote. In the script, a
// reading for a number missing from the list is ignored. Weight (three decimals), stability and
// age are shown only when the state is "ok"; otherwise they show a dash, and a null stable also
// shows a dash. States without a label are shown as sent. The token goes as a subprotocol because
// a browser WebSocket cannot carry an Authorization header.
std::string_view BridgePageHtml() {
    return R"html(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Весы — vesokom-bridge</title>
<style>
body { font-family: sans-serif; margin: 1.5em; color: #222; }
table { border-collapse: collapse; min-width: 40em; }
th, td { border: 1px solid #bbb; padding: 0.4em 0.8em; text-align: left; }
td.weight { font-size: 1.6em; font-variant-numeric: tabular-nums; text-align: right; }
tr.ok td.state { color: #176117; }
tr.bad td.state { color: #a31515; font-weight: bold; }
#token { display: none; margin-bottom: 1em; }
#status { color: #666; }
</style>
</head>
<body>
<h1>Весы</h1>
<form id="token">Токен доступа: <input id="tokenText" type="password" autocomplete="off"> <button>Войти</button></form>
<p id="status">Соединение…</p>
<table>
<thead><tr><th>Номер</th><th>Тип</th><th>Порт</th><th>Вес, кг</th><th>Стабилен</th><th>Состояние</th><th>Возраст</th></tr></thead>
<tbody id="scales"></tbody>
</table>
<script>
"use strict";
const stateNames = { "ok": "в порядке", "no-answer": "не отвечают", "disconnected": "отключены", "unknown": "неизвестно" };
const rows = new Map();
const readAt = new Map();
let token = sessionStorage.getItem("vesokom-token") || "";

function cell(row, name) { return row.querySelector("td." + name); }

function addRow(scale) {
  const row = document.createElement("tr");
  for (const name of ["num", "type", "port", "weight", "stable", "state", "age"]) {
    const td = document.createElement("td");
    td.className = name;
    row.appendChild(td);
  }
  cell(row, "num").textContent = scale.num;
  cell(row, "type").textContent = scale.type;
  cell(row, "port").textContent = scale.port;
  cell(row, "state").textContent = stateNames[scale.state] || scale.state;
  document.getElementById("scales").appendChild(row);
  rows.set(scale.num, row);
}

function show(reading) {
  const row = rows.get(reading.num);
  if (!row) return;
  const ok = reading.state === "ok";
  row.className = ok ? "ok" : "bad";
  cell(row, "weight").textContent = ok ? reading.weight.toFixed(3) : "—";
  cell(row, "stable").textContent = ok && reading.stable !== null ? (reading.stable ? "да" : "нет") : "—";
  cell(row, "state").textContent = stateNames[reading.state] || reading.state;
  readAt.set(reading.num, ok ? Date.parse(reading.time) : null);
}

function ages() {
  for (const [num, row] of rows) {
    const at = readAt.get(num);
    cell(row, "age").textContent = at ? ((Date.now() - at) / 1000).toFixed(1) + " с" : "—";
  }
}

function askForToken() {
  document.getElementById("token").style.display = "block";
  document.getElementById("status").textContent = "Нужен токен доступа.";
}

async function start() {
  const headers = token ? { "Authorization": "Bearer " + token } : {};
  const answer = await fetch("/api/v1/scales", { headers });
  if (answer.status === 401) { askForToken(); return; }
  for (const scale of await answer.json()) addRow(scale);
  connect();
}

function connect() {
  const url = (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/api/v1/stream";
  const socket = token ? new WebSocket(url, [token]) : new WebSocket(url);
  socket.onopen = () => { document.getElementById("status").textContent = "Показания обновляются."; };
  socket.onmessage = (event) => show(JSON.parse(event.data));
  socket.onclose = () => {
    document.getElementById("status").textContent = "Нет связи со службой, повтор через 2 с…";
    setTimeout(connect, 2000);
  };
}

document.getElementById("token").addEventListener("submit", (event) => {
  event.preventDefault();
  token = document.getElementById("tokenText").value.trim();
  sessionStorage.setItem("vesokom-token", token);
  document.getElementById("token").style.display = "none";
  start();
});

setInterval(ages, 250);
start().catch(() => { document.getElementById("status").textContent = "Служба не отвечает."; });
</script>
</body>
</html>
)html";
}
