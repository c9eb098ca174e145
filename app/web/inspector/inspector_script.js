// The page inspector: evaluated in the page's own world (the console's $0, $ and $$ live there).
// One instance per document; every request is one call of window.__qInspector.call, answered
// with JSON text. It relies on nothing of the page's own code.
(function () {
  'use strict';
  if (typeof window.__qInspector === 'object' && window.__qInspector) return;

  var OVERLAY = '__qOverlay', STYLE = '__qStyle', PSEUDO = '__qPseudo';
  var STATES = ['hover', 'active', 'focus', 'focus-within', 'focus-visible', 'visited'];
  var has = Object.prototype.hasOwnProperty;
  var nodes = Object.create(null);
  var counter = 0;
  var disabled = Object.create(null);
  var hiddenBefore = Object.create(null);
  var painted = null;
  var forcedDone = Object.create(null);
  var animList = null;
  var dbCache = null;
  var largestPaint = 0;
  var layoutOn = false;
  var rulersOn = false;
  var stopPicking = null;
  var measuring = null;
  var selShown = false;

  // ---- identity ----
  function idOf(n) {
    if (!n.__qId || nodes[n.__qId] !== n) {
      counter += 1;
      n.__qId = 'q' + counter;
      nodes[n.__qId] = n;
    }
    return n.__qId;
  }
  function resolve(id) {
    if (typeof id !== 'string' && typeof id !== 'number') return null;
    id = String(id);
    if (!has.call(nodes, id)) return null;
    var n = nodes[id];
    return n && n.isConnected ? n : null;
  }
  function element(id) {
    var n = resolve(id);
    return n && n.nodeType === 1 ? n : null;
  }
  function ours(n) {
    return n && n.nodeType === 1 && n.__qOwn === true;
  }
  function inOverlay(n) {
    for (var p = n; p; p = p.parentNode) if (p.nodeType === 1 && p.id === OVERLAY && p.__qOwn) return true;
    return false;
  }

  // ---- text helpers ----
  function collapse(t) { return String(t || '').replace(/\s+/g, ' ').trim(); }
  function cut(t, n) { return t.length > n ? t.slice(0, n) : t; }
  function classesOf(el) {
    var c = el.getAttribute && el.getAttribute('class');
    return c ? c.trim().split(/\s+/).filter(Boolean) : [];
  }
  function label(n) {
    if (n.nodeType === 3) return '#text';
    if (n.nodeType !== 1) return '#comment';
    var out = n.tagName.toLowerCase();
    if (n.id) out += '#' + n.id;
    var cls = classesOf(n);
    if (cls.length) out += '.' + cls.slice(0, 3).join('.');
    return out;
  }
  function count(v, fallback) { return typeof v === 'number' && v >= 0 ? Math.floor(Math.min(v, 1e9)) : fallback; }
  function num(v) { var x = parseFloat(v); return isFinite(x) ? x : 0; }

  // ---- nodes ----
  function listed(node) {
    var out = [], kids = node.childNodes;
    for (var i = 0; i < kids.length; i++) {
      var k = kids[i];
      if (k.nodeType === 1) { if (!ours(k)) out.push(k); }
      else if (k.nodeType === 3) { if (/\S/.test(k.nodeValue)) out.push(k); }
      else if (k.nodeType === 8) out.push(k);
    }
    return out;
  }
  function isHidden(el) {
    if (has.call(hiddenBefore, idOf(el)) || el.hidden) return true;
    // An element with an offset parent has a box, so its display is not none: the computed
    // style, far dearer on a long level, is read only for the others.
    if (el.offsetParent) return false;
    var cs = getComputedStyle(el);
    return !!cs && cs.display === 'none';
  }
  function info(n) {
    var id = idOf(n);
    if (n.nodeType === 3) return { id: id, tag: '#text', type: 'text', text: cut(collapse(n.nodeValue), 120) };
    if (n.nodeType !== 1) return { id: id, tag: '#comment', type: 'comment', text: cut(String(n.nodeValue || '').trim(), 120) };
    var attrs = [];
    for (var i = 0; i < n.attributes.length; i++) attrs.push([n.attributes[i].name, n.attributes[i].value]);
    var kids = listed(n);
    var only = kids.length === 1 && kids[0].nodeType === 3;
    return { id: id, tag: n.tagName.toLowerCase(), type: 'element', attrs: attrs, children: only ? 0 : kids.length,
             text: only ? cut(collapse(kids[0].nodeValue), 120) : '', hidden: isHidden(n) };
  }
  function ancestors(n) {
    var out = [];
    for (var p = n.parentNode; p && p.nodeType === 1; p = p.parentNode) out.unshift(idOf(p));
    return out;
  }

  // ---- element analysis ----
  function esc(t) { return window.CSS && CSS.escape ? CSS.escape(t) : String(t).replace(/[^\w-]/g, '\\$&'); }
  function shortSelector(el) {
    if (!el || el.nodeType !== 1) return '';
    if (el.id) {
      try { if (document.querySelectorAll('#' + esc(el.id)).length === 1) return '#' + el.id; } catch (e) {}
    }
    var parts = [], root = document.documentElement;
    for (var cur = el, steps = 0; cur && cur.nodeType === 1 && cur !== root && steps < 8; cur = cur.parentElement, steps++) {
      if (cur.id) { parts.unshift('#' + cur.id); break; }
      var part = cur.tagName.toLowerCase();
      classesOf(cur).slice(0, 2).forEach(function (c) { part += '.' + esc(c); });
      var parent = cur.parentElement;
      if (parent) {
        var same = 0, at = 0;
        for (var k = parent.firstElementChild; k; k = k.nextElementSibling) {
          if (k.tagName === cur.tagName) { same++; if (k === cur) at = same; }
        }
        if (same > 1) part += ':nth-of-type(' + at + ')';
      }
      parts.unshift(part);
    }
    return parts.length ? parts.join(' > ') : el.tagName.toLowerCase();
  }
  function xpath(el) {
    var steps = [];
    for (var cur = el; cur && cur.nodeType === 1; cur = cur.parentElement) {
      var i = 1;
      for (var s = cur.previousElementSibling; s; s = s.previousElementSibling) if (s.tagName === cur.tagName) i++;
      steps.unshift(cur.tagName.toLowerCase() + '[' + i + ']');
    }
    return '/' + steps.join('/');
  }
  function sides(cs, prefix, suffix) {
    return ['top', 'right', 'bottom', 'left'].map(function (s) { return num(cs.getPropertyValue(prefix + s + suffix)); });
  }
  function boxOf(el) {
    var cs = getComputedStyle(el), r = el.getBoundingClientRect();
    var m = sides(cs, 'margin-', ''), b = sides(cs, 'border-', '-width'), p = sides(cs, 'padding-', '');
    return { margin: m, border: b, padding: p,
             width: Math.max(0, r.width - b[1] - b[3] - p[1] - p[3]),
             height: Math.max(0, r.height - b[0] - b[2] - p[0] - p[2]) };
  }
  function split(text) {
    var out = [], depth = 0, start = 0, s = String(text || '');
    var pieces = [];
    for (var i = 0; i < s.length; i++) {
      var c = s[i];
      if (c === '(') depth++;
      else if (c === ')') depth = Math.max(0, depth - 1);
      else if (c === ';' && depth === 0) { pieces.push(s.slice(start, i)); start = i + 1; }
    }
    if (/\S/.test(s.slice(start))) pieces.push(s.slice(start));
    pieces.forEach(function (piece) {
      var colon = piece.indexOf(':');
      if (colon < 0) return;
      var name = piece.slice(0, colon).trim(), value = piece.slice(colon + 1).trim(), important = false;
      if (!name) return;
      var m = /\s*!\s*important\s*$/i.exec(value);
      if (m) { important = true; value = value.slice(0, m.index); }
      out.push({ name: name, value: value, important: important });
    });
    return out;
  }
  function sheets() { return Array.prototype.slice.call(document.styleSheets || []); }
  function ownSheet(sheet) {
    var owner = sheet.ownerNode;
    return !!owner && ours(owner) && (owner.id === STYLE || owner.id === PSEUDO);
  }
  function walkList(rules, path, cond, visit) {
    for (var i = 0; i < rules.length; i++) {
      var r = rules[i], p = path.concat([i]), kids = null;
      try { kids = r.cssRules; } catch (e) {}
      if (kids && kids.length > 0 && (r.media || r.conditionText !== undefined || r.name)) {
        var c = r.media ? '@media ' + r.media.mediaText : String(r.cssText).split('{')[0].trim();
        walkList(kids, p, cond ? cond + ' ' + c : c, visit);
      } else if (typeof r.selectorText === 'string') {
        visit(r, p, cond);
      }
    }
  }
  function walkSheet(sheet, visit) {
    var rules = null;
    try { rules = sheet.cssRules; } catch (e) { return; }
    if (rules) walkList(rules, [], '', visit);
  }
  function ruleAt(sheetIndex, path) {
    var sheet = sheets()[sheetIndex];
    if (!sheet || !Array.isArray(path) || !path.length) return null;
    var rules = null;
    try { rules = sheet.cssRules; } catch (e) { return null; }
    var r = null;
    for (var i = 0; i < path.length; i++) {
      if (!rules || typeof path[i] !== 'number' || !(r = rules[path[i]])) return null;
      try { rules = r.cssRules; } catch (e) { rules = null; }
    }
    return r && r.style ? r : null;
  }
  function matchesSel(el, sel) {
    try { return el.matches(sel); } catch (e) {}
    return sel.split(',').some(function (part) { try { return el.matches(part); } catch (e) { return false; } });
  }
  function forcedOn(el) {
    return STATES.filter(function (s) { return el.classList.contains('__q-ps-' + s); });
  }
  function matchesForced(el, sel) {
    if (matchesSel(el, sel)) return true;
    var states = forcedOn(el);
    for (var i = 0; i < states.length; i++) {
      if (sel.indexOf(':' + states[i]) < 0) continue;
      if (matchesSel(el, sel.split(':' + states[i]).join('.__q-ps-' + states[i]))) return true;
    }
    return false;
  }
  function specificity(sel, el) {
    var best = 0;
    sel.split(',').forEach(function (part) {
      var ok = false;
      try { ok = el.matches(part); } catch (e) {}
      if (!ok) return;
      var ids = (part.match(/#[\w-]+/g) || []).length;
      var cls = (part.match(/\.[\w-]+|\[[^\]]*\]|::?[\w-]+(\([^)]*\))?/g) || []).length;
      var types = (part.match(/(^|[\s>+~])[a-zA-Z][\w-]*/g) || []).length;
      best = Math.max(best, ids * 10000 + cls * 100 + types);
    });
    return best;
  }
  function disabledOf(key) {
    var saved = disabled[key], out = [];
    if (saved) Object.keys(saved).forEach(function (name) {
      out.push({ name: name, value: saved[name].value, important: saved[name].important, disabled: true });
    });
    return out;
  }
  var INHERITED = ['color', 'font-family', 'font-size', 'font-weight', 'line-height', 'letter-spacing', 'text-align',
                   'visibility', 'cursor', 'direction'];
  function matchedRules(el) {
    var entries = [], order = 0;
    sheets().forEach(function (sheet, index) {
      if (ownSheet(sheet)) return;
      walkSheet(sheet, function (r, path, cond) {
        var sel = r.selectorText;
        if (!matchesForced(el, sel)) return;
        var owner = sheet.ownerNode;
        entries.push({ selector: sel,
                       source: sheet.href || (owner && owner.id ? '<style#' + owner.id + '>' : '<style>'),
                       sheet: index, path: path, media: cond,
                       props: split(r.style.cssText).concat(disabledOf(index + ':' + path.join('.'))),
                       spec: specificity(sel, el), order: order++ });
      });
    });
    entries.sort(function (a, b) { return a.spec - b.spec || a.order - b.order; });
    var inl = split(el.getAttribute('style')).concat(disabledOf('inline:' + idOf(el)));
    if (inl.length) entries.push({ selector: 'element.style', source: 'element.style', inline: true, props: inl });
    var winners = Object.create(null);
    entries.forEach(function (e) {
      e.props.forEach(function (d) {
        if (d.disabled) return;
        var w = winners[d.name];
        if (!w || d.important || !w.important) winners[d.name] = d;
      });
    });
    entries.forEach(function (e) {
      e.props.forEach(function (d) { if (!d.disabled) d.overridden = winners[d.name] !== d; });
      delete e.spec; delete e.order;
    });
    entries.reverse();
    var up = el.parentElement;
    for (var level = 0; up && level < 6; level++, up = up.parentElement) {
      var kept = split(up.getAttribute('style')).filter(function (d) {
        return INHERITED.indexOf(d.name) >= 0 || d.name.indexOf('--') === 0;
      });
      if (kept.length) entries.push({ selector: 'element.style', source: 'element.style', inline: false, inherited: label(up), props: kept });
    }
    return entries;
  }
  function varValue(el, name) {
    var v = getComputedStyle(el).getPropertyValue(name).trim();
    if (!v && document.documentElement) v = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
    return v || '';
  }
  function varsOf(el, rules) {
    var out = [], seen = Object.create(null);
    function add(name, scope) {
      if (seen[name]) return;
      seen[name] = true;
      out.push({ name: name, value: varValue(el, name), scope: scope });
    }
    rules.forEach(function (r) {
      r.props.forEach(function (d) {
        if (d.name.indexOf('--') === 0) add(d.name, r.selector);
        var re = /var\(\s*(--[\w-]+)/g, m;
        while ((m = re.exec(String(d.value)))) add(m[1], 'var()');
      });
    });
    return out;
  }
  function allVars() {
    var byName = Object.create(null);
    sheets().forEach(function (sheet) {
      walkSheet(sheet, function (r) {
        split(r.style.cssText).forEach(function (d) {
          if (d.name.indexOf('--') === 0 && !byName[d.name]) byName[d.name] = { name: d.name, declared: d.value, scope: r.selectorText };
        });
      });
    });
    var root = document.documentElement;
    if (root) split(root.getAttribute('style')).forEach(function (d) {
      if (d.name.indexOf('--') === 0) byName[d.name] = { name: d.name, declared: d.value, scope: ':root (inspector)' };
    });
    var rootStyle = root ? getComputedStyle(root) : null;
    return Object.keys(byName).sort().map(function (name) {
      var v = byName[name];
      var value = ((rootStyle && rootStyle.getPropertyValue(name)) || v.declared).trim();
      return { name: name, declared: value === v.declared ? '' : v.declared, scope: v.scope, value: value };
    });
  }
  var EVENTS = ['click', 'dblclick', 'input', 'change', 'submit', 'keydown', 'keyup', 'mousedown', 'mouseup', 'mouseover',
                'mouseout', 'focus', 'blur', 'scroll', 'touchstart', 'touchend', 'pointerdown', 'pointerup'];
  function listenersOf(el) {
    var out = [];
    for (var i = 0; i < el.attributes.length; i++) {
      var n = el.attributes[i].name;
      if (n.indexOf('on') === 0) out.push({ type: n.slice(2), source: 'attribute' });
    }
    EVENTS.forEach(function (ev) {
      if (typeof el['on' + ev] === 'function' && !el.hasAttribute('on' + ev)) out.push({ type: ev, source: 'property' });
    });
    Object.keys(el).forEach(function (key) {
      var v = el[key];
      if ((key.indexOf('__reactProps') === 0 || key.indexOf('__reactEventHandlers') === 0) && v && typeof v === 'object') {
        Object.keys(v).forEach(function (p) {
          if (/^on[A-Z]/.test(p) && typeof v[p] === 'function') out.push({ type: p.slice(2).toLowerCase(), source: 'react' });
        });
      } else if (key === '__vueParentComponent' || key === '__vue__') {
        out.push({ type: 'component', source: 'vue' });
      } else if (key === '_vei' && v && typeof v === 'object') {
        Object.keys(v).forEach(function (p) { out.push({ type: p.replace(/^on/, '').toLowerCase(), source: 'vue' }); });
      }
    });
    try {
      var jq = window.jQuery;
      var data = jq && jq._data ? jq._data(el, 'events') : null;
      if (data) Object.keys(data).forEach(function (t) { out.push({ type: t, source: 'jquery' }); });
    } catch (e) {}
    return out;
  }
  function implicitRole(el) {
    var tag = el.tagName.toLowerCase(), type = String(el.getAttribute('type') || '').toLowerCase();
    if (tag === 'a' || tag === 'area') return el.hasAttribute('href') ? 'link' : '';
    if (tag === 'button') return 'button';
    if (tag === 'input') {
      if (['button', 'submit', 'reset', 'image'].indexOf(type) >= 0) return 'button';
      return { checkbox: 'checkbox', radio: 'radio', range: 'slider', number: 'spinbutton', search: 'searchbox' }[type] || 'textbox';
    }
    if (tag === 'select') return el.multiple || el.size > 1 ? 'listbox' : 'combobox';
    if (/^h[1-6]$/.test(tag)) return 'heading';
    return { textarea: 'textbox', img: 'img', nav: 'navigation', main: 'main', header: 'banner', footer: 'contentinfo',
             aside: 'complementary', section: 'region', article: 'article', ul: 'list', ol: 'list', li: 'listitem',
             table: 'table', tr: 'row', td: 'cell', th: 'columnheader', form: 'form', dialog: 'dialog',
             progress: 'progressbar', hr: 'separator', option: 'option', summary: 'button', details: 'group',
             fieldset: 'group', figure: 'figure', menu: 'list', output: 'status' }[tag] || '';
  }
  function rgbOf(text) {
    var m = /rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:[,\s/]+([\d.]+))?/.exec(String(text));
    return m ? [num(m[1]), num(m[2]), num(m[3]), m[4] === undefined ? 1 : num(m[4])] : null;
  }
  function luminance(c) {
    var ch = c.slice(0, 3).map(function (v) { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); });
    return 0.2126 * ch[0] + 0.7152 * ch[1] + 0.0722 * ch[2];
  }
  function a11yOf(el) {
    var out = {}, role = el.getAttribute('role') || implicitRole(el) || 'generic';
    out.role = role;
    var name = (el.getAttribute('aria-label') || '').trim();
    if (!name && el.getAttribute('aria-labelledby')) {
      name = el.getAttribute('aria-labelledby').split(/\s+/).map(function (id) {
        var t = id && document.getElementById(id);
        return t ? (t.textContent || '').trim() : '';
      }).filter(Boolean).join(' ');
    }
    if (!name) name = el.getAttribute('alt') || '';
    if (!name) name = el.getAttribute('title') || '';
    if (!name && el.labels && el.labels.length) name = Array.prototype.map.call(el.labels, function (l) { return (l.textContent || '').trim(); }).join(' ');
    if (!name) name = el.getAttribute('placeholder') || '';
    if (!name && ['button', 'link', 'heading', 'option', 'listitem', 'cell', 'columnheader', 'menuitem', 'tab'].indexOf(role) >= 0) name = cut(collapse(el.textContent), 120);
    out.name = name;
    var tag = el.tagName.toLowerCase();
    var focusable = el.tabIndex >= 0 || (tag === 'a' && el.hasAttribute('href')) ||
      ['button', 'input', 'select', 'textarea'].indexOf(tag) >= 0 || el.hasAttribute('contenteditable');
    out.focusable = focusable ? 'yes' : 'no';
    if (el.tabIndex !== -1 || el.hasAttribute('tabindex')) out.tabindex = String(el.tabIndex);
    for (var i = 0; i < el.attributes.length; i++) {
      var a = el.attributes[i];
      if (a.name.indexOf('aria-') === 0) out[a.name] = a.value;
    }
    if (/\S/.test(el.textContent || '') && !el.firstElementChild) {
      var fg = rgbOf(getComputedStyle(el).color), bg = [255, 255, 255, 1];
      for (var p = el; p && p.nodeType === 1; p = p.parentElement) {
        var c = rgbOf(getComputedStyle(p).backgroundColor);
        if (c && c[3] > 0.05) { bg = c; break; }
      }
      if (fg) {
        var l1 = luminance(fg), l2 = luminance(bg);
        var ratio = (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05);
        out.contrast = Math.round(ratio * 100) / 100 + ':1';
      } else {
        out.contrast = '';
      }
    }
    if (tag === 'img' && !el.hasAttribute('alt')) out.warning = 'img without alt';
    if ((role === 'button' || role === 'link') && !name) out.warning = 'no accessible name';
    var langEl = el.closest('[lang]');
    out.lang = langEl ? langEl.getAttribute('lang') : '';
    return out;
  }
  function familiesOf(value) {
    return String(value || '').split(',').map(function (f) { return f.trim().replace(/^["']|["']$/g, ''); }).filter(Boolean);
  }
  var SHOWN = ['display', 'position', 'width', 'height', 'margin', 'padding', 'color', 'background-color', 'font-family',
               'font-size', 'font-weight', 'line-height', 'border', 'z-index', 'opacity'];
  function details(el) {
    window.$0 = el;
    var cs = getComputedStyle(el), r = el.getBoundingClientRect();
    var attrs = {}, computed = {}, styles = {};
    for (var i = 0; i < el.attributes.length; i++) attrs[el.attributes[i].name] = el.attributes[i].value;
    for (var j = 0; j < cs.length; j++) computed[cs[j]] = cs.getPropertyValue(cs[j]);
    SHOWN.forEach(function (p) { styles[p] = cs.getPropertyValue(p); });
    var rules = matchedRules(el), html = el.outerHTML;
    var display = cs.display || '';
    return { id: idOf(el), selector: shortSelector(el), xpath: xpath(el), tag: el.tagName.toLowerCase(), attrs: attrs,
             rect: [r.left, r.top, r.width, r.height], box: boxOf(el), computed: computed, rules: rules,
             vars: varsOf(el, rules), listeners: listenersOf(el), a11y: a11yOf(el), fonts: familiesOf(cs.fontFamily),
             pseudo: forcedOn(el), layout: display.indexOf('grid') >= 0 ? 'grid' : display.indexOf('flex') >= 0 ? 'flex' : '',
             html: html.length > 6000 ? html.slice(0, 6000) + '\u2026' : html,
             text: String(el.innerText || el.textContent || '').trim().slice(0, 400), styles: styles };
  }

  // ---- overlays ----
  function overlay() {
    var o = document.getElementById(OVERLAY);
    if (o && o.__qOwn) return o;
    o = document.createElement('div');
    o.id = OVERLAY;
    o.__qOwn = true;
    o.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;pointer-events:none;z-index:2147483647;' +
      'font:11px/1.4 system-ui,sans-serif;';
    (document.body || document.documentElement).appendChild(o);
    return o;
  }
  function clearLayer(cls) {
    var o = overlay(), found = o.querySelectorAll('.' + cls);
    for (var i = 0; i < found.length; i++) found[i].remove();
  }
  function block(cls, x, y, w, h, css) {
    var d = document.createElement('div');
    d.className = cls;
    d.style.cssText = 'position:absolute;box-sizing:border-box;left:' + x + 'px;top:' + y + 'px;width:' + Math.max(0, w) +
      'px;height:' + Math.max(0, h) + 'px;' + (css || '');
    overlay().appendChild(d);
    return d;
  }
  function drawBox(cls, n) {
    clearLayer(cls);
    if (!n || n.nodeType !== 1) return;
    var b = boxOf(n), r = n.getBoundingClientRect(), m = b.margin, bo = b.border, p = b.padding;
    block(cls, r.left - m[3], r.top - m[0], r.width + m[1] + m[3], r.height + m[0] + m[2], 'background:rgba(246,178,107,0.55)');
    block(cls, r.left, r.top, r.width, r.height, 'background:rgba(255,229,153,0.6)');
    block(cls, r.left + bo[3], r.top + bo[0], r.width - bo[1] - bo[3], r.height - bo[0] - bo[2], 'background:rgba(147,196,125,0.55)');
    block(cls, r.left + bo[3] + p[3], r.top + bo[0] + p[0], b.width, b.height, 'background:rgba(111,168,220,0.6)');
    var top = r.top - 22, vh = window.innerHeight, vw = window.innerWidth;
    if (top < 2) top = r.bottom + 4;
    if (top > vh - 20) top = Math.max(2, vh - 24);
    var chip = document.createElement('div');
    chip.className = cls;
    chip.textContent = label(n) + '  ' + Math.round(r.width) + ' \u00d7 ' + Math.round(r.height);
    chip.style.cssText = 'position:absolute;left:' + Math.max(2, Math.min(r.left, vw - 240)) + 'px;top:' + top + 'px;' +
      'background:#1f1f1f;color:#fff;padding:2px 6px;border-radius:3px;white-space:nowrap;box-shadow:0 1px 3px rgba(0,0,0,.3)';
    overlay().appendChild(chip);
  }
  function sizesOf(text) {
    return String(text || '').split(' ').map(parseFloat).filter(function (v) { return isFinite(v) && v > 0; });
  }
  function drawLayout(el) {
    clearLayer('__qLayout');
    if (!layoutOn || !el || el.nodeType !== 1) return;
    var cs = getComputedStyle(el), r = el.getBoundingClientRect(), b = boxOf(el);
    var x0 = r.left + b.border[3] + b.padding[3], y0 = r.top + b.border[0] + b.padding[0];
    var line = 'background:rgba(154,80,255,.9)', band = 'background:rgba(154,80,255,.15)';
    var dashed = 'border:1px dashed rgba(154,80,255,.9)';
    if (cs.display.indexOf('grid') >= 0) {
      var cg = num(cs.columnGap), rg = num(cs.rowGap), x = x0, y = y0;
      block('__qLayout', x, y0, 1, b.height, line);
      sizesOf(cs.gridTemplateColumns).forEach(function (w) {
        x += w; block('__qLayout', x, y0, 1, b.height, line);
        if (cg) { block('__qLayout', x, y0, cg, b.height, band); x += cg; block('__qLayout', x, y0, 1, b.height, line); }
      });
      block('__qLayout', x0, y, b.width, 1, line);
      sizesOf(cs.gridTemplateRows).forEach(function (h) {
        y += h; block('__qLayout', x0, y, b.width, 1, line);
        if (rg) { block('__qLayout', x0, y, b.width, rg, band); y += rg; block('__qLayout', x0, y, b.width, 1, line); }
      });
      block('__qLayout', r.left, r.top, r.width, r.height, dashed);
    } else if (cs.display.indexOf('flex') >= 0) {
      block('__qLayout', r.left, r.top, r.width, r.height, dashed);
      for (var k = el.firstElementChild; k; k = k.nextElementSibling) {
        var kr = k.getBoundingClientRect();
        block('__qLayout', kr.left, kr.top, kr.width, kr.height, 'border:1px dashed rgba(154,80,255,.6);' +
          'background:repeating-linear-gradient(45deg,rgba(154,80,255,.12) 0 4px,transparent 4px 8px)');
      }
    } else {
      block('__qLayout', r.left, r.top, r.width, r.height, dashed);
    }
  }
  function drawRulers() {
    clearLayer('__qRulers');
    if (!rulersOn) return;
    var vw = window.innerWidth, vh = window.innerHeight;
    var band = 'background:rgba(255,255,255,.85);color:#333;font-size:9px;overflow:hidden;';
    var top = block('__qRulers', 0, 0, vw, 16, band + 'border-bottom:1px solid #999');
    var left = block('__qRulers', 0, 0, 16, vh, band + 'border-right:1px solid #999');
    for (var x = 0; x < vw; x += 50) {
      var t = document.createElement('div');
      t.style.cssText = 'position:absolute;left:' + x + 'px;top:0;border-left:1px solid #666;height:' + (x % 100 ? 6 : 16) +
        'px;padding-left:2px;line-height:16px';
      if (x % 100 === 0) t.textContent = String(x);
      top.appendChild(t);
    }
    for (var y = 0; y < vh; y += 50) {
      var u = document.createElement('div');
      u.style.cssText = 'position:absolute;top:' + y + 'px;left:0;border-top:1px solid #666;width:' + (y % 100 ? 6 : 16) +
        'px;writing-mode:vertical-lr;padding-top:8px';
      if (y % 100 === 0) u.textContent = String(y);
      left.appendChild(u);
    }
  }
  function setMeasuring(on) {
    if (measuring) {
      document.removeEventListener('mousedown', measuring.down, true);
      document.removeEventListener('mousemove', measuring.move, true);
      document.removeEventListener('mouseup', measuring.up, true);
      document.documentElement.style.cursor = '';
      clearLayer('__qMeasure');
      measuring = null;
    }
    if (!on) return;
    var st = { start: null, rect: null, chip: null };
    st.down = function (ev) {
      ev.preventDefault(); ev.stopPropagation();
      clearLayer('__qMeasure');
      st.start = [ev.clientX, ev.clientY];
      st.rect = block('__qMeasure', ev.clientX, ev.clientY, 0, 0, 'border:1px solid #ff3b8d;background:rgba(255,59,141,.12)');
      st.chip = document.createElement('div');
      st.chip.style.cssText = 'position:absolute;left:0;bottom:-20px;background:#ff3b8d;color:#fff;padding:1px 5px;' +
        'border-radius:3px;white-space:nowrap';
      st.rect.appendChild(st.chip);
    };
    st.move = function (ev) {
      if (!st.start) return;
      var x = Math.min(st.start[0], ev.clientX), y = Math.min(st.start[1], ev.clientY);
      var w = Math.abs(ev.clientX - st.start[0]), h = Math.abs(ev.clientY - st.start[1]);
      st.rect.style.left = x + 'px'; st.rect.style.top = y + 'px';
      st.rect.style.width = w + 'px'; st.rect.style.height = h + 'px';
      var size = Math.round(w) + ' \u00d7 ' + Math.round(h);
      st.rect.setAttribute('data-size', size);
      st.chip.textContent = size + ' px';
    };
    st.up = function (ev) { ev.preventDefault(); ev.stopPropagation(); st.start = null; };
    document.addEventListener('mousedown', st.down, true);
    document.addEventListener('mousemove', st.move, true);
    document.addEventListener('mouseup', st.up, true);
    document.documentElement.style.cursor = 'crosshair';
    measuring = st;
  }
  // The picked element goes to the application through the DOM, where a listener of the
  // application's own world takes it: the page's world never sees the channel.
  function handOver(json) {
    window.__quorindalPicked = json;
    var root = document.documentElement;
    if (!root) return;
    root.setAttribute('data-quorindal-pick', json);
    document.dispatchEvent(new CustomEvent('quorindalpick'));
  }
  function setPicking(on) {
    if (stopPicking) stopPicking();
    if (!on) return;
    function over(ev) { drawBox('__qHover', ev.target); }
    function click(ev) {
      ev.preventDefault(); ev.stopPropagation();
      stop();
      var el = ev.target && ev.target.nodeType === 1 ? ev.target : ev.target && ev.target.parentElement;
      if (el) handOver(JSON.stringify(details(el)));
    }
    function stop() {
      clearLayer('__qHover');
      document.removeEventListener('mouseover', over, true);
      document.removeEventListener('touchstart', over, true);
      document.removeEventListener('click', click, true);
      window.__quorindalStopPick = null;
      stopPicking = null;
    }
    document.addEventListener('mouseover', over, true);
    document.addEventListener('touchstart', over, true);
    document.addEventListener('click', click, true);
    stopPicking = stop;
    window.__quorindalStopPick = stop;
  }
  function styleElement(id) {
    var s = document.getElementById(id);
    if (s && s.__qOwn) return s;
    s = document.createElement('style');
    s.id = id;
    s.__qOwn = true;
    (document.head || document.documentElement).appendChild(s);
    return s;
  }
  function setPainted(on) {
    if (painted) painted.forEach(function (p) {
      p[0].style.outline = p[1]; p[0].style.outlineOffset = p[2]; p[0].style.boxShadow = p[3];
    });
    painted = null;
    if (!on || !document.body) return;
    painted = [];
    (function walk(el, depth) {
      for (var k = el.firstElementChild; k; k = k.nextElementSibling) {
        if (k.id === OVERLAY && k.__qOwn) continue;
        var d = getComputedStyle(k).display;
        if (d !== 'inline' && d !== 'none' && d !== 'contents') {
          painted.push([k, k.style.outline, k.style.outlineOffset, k.style.boxShadow]);
          var hue = (depth * 47) % 360;
          k.style.outline = '1px solid hsl(' + hue + ',75%,45%)';
          k.style.outlineOffset = '-1px';
          k.style.boxShadow = 'inset 0 0 0 9999px hsla(' + hue + ',80%,55%,0.07)';
        }
        walk(k, depth + 1);
      }
    })(document.body, 1);
  }
  function forceState(state) {
    if (forcedDone[state]) return;
    forcedDone[state] = true;
    var style = styleElement(PSEUDO), lines = [];
    sheets().forEach(function (sheet) {
      if (sheet.ownerNode === style) return;
      walkSheet(sheet, function (r, path, cond) {
        if (r.selectorText.indexOf(':' + state) < 0) return;
        var text = r.cssText.split(':' + state).join('.__q-ps-' + state);
        lines.push(cond ? cond + ' { ' + text + ' }' : text);
      });
    });
    style.textContent += lines.join('\n') + '\n';
  }

  // ---- requests ----
  var OK = { ok: true };
  function saveDisabled(key, style, name) {
    var saved = disabled[key] || (disabled[key] = Object.create(null));
    saved[name] = { value: style.getPropertyValue(name), important: style.getPropertyPriority(name) === 'important' };
    style.removeProperty(name);
  }
  function restoreDisabled(key, style, name) {
    var saved = disabled[key];
    if (!saved || !saved[name]) return;
    style.setProperty(name, saved[name].value, saved[name].important ? 'important' : '');
    delete saved[name];
  }
  function forget(key, name) { if (disabled[key]) delete disabled[key][name]; }
  var methods = {
    children: function (q) {
      var kids;
      if (q.id === undefined || q.id === null) kids = document.documentElement ? [document.documentElement] : [];
      else { var n = resolve(q.id); kids = n ? listed(n) : []; }
      if (q.offset == null && q.limit == null) return kids.map(info);
      // A long level asked in parts: the slice, with the count of the whole level.
      var from = Math.min(count(q.offset, 0), kids.length);
      return { total: kids.length, offset: from, nodes: kids.slice(from, from + count(q.limit, kids.length)).map(info) };
    },
    path: function (q) { var n = resolve(q.id); return n ? ancestors(n) : []; },
    select: function (q) {
      var el = element(q.id);
      if (!el) return null;
      var d = details(el);
      drawBox('__qSel', el);
      selShown = true;
      drawLayout(el);
      return d;
    },
    highlight: function (q) { drawBox('__qHover', element(q.id)); return OK; },
    scrollTo: function (q) {
      var n = resolve(q.id);
      if (!n) return { ok: false };
      var el = n.nodeType === 1 ? n : n.parentElement;
      if (el) el.scrollIntoView({ block: 'center', inline: 'nearest' });
      return OK;
    },
    setInline: function (q) {
      var el = element(q.id);
      if (!el) return null;
      el.style.setProperty(String(q.name), String(q.value));
      forget('inline:' + el.__qId, String(q.name));
      return OK;
    },
    toggleInline: function (q) {
      var el = element(q.id);
      if (!el) return null;
      var key = 'inline:' + el.__qId;
      if (q.on === false) saveDisabled(key, el.style, String(q.name)); else restoreDisabled(key, el.style, String(q.name));
      return OK;
    },
    setRuleProp: function (q) {
      var r = ruleAt(q.sheet, q.path);
      if (!r) return null;
      r.style.setProperty(String(q.name), String(q.value), q.important === true ? 'important' : '');
      forget(q.sheet + ':' + q.path.join('.'), String(q.name));
      return OK;
    },
    toggleRuleProp: function (q) {
      var r = ruleAt(q.sheet, q.path);
      if (!r) return null;
      var key = q.sheet + ':' + q.path.join('.');
      if (q.on === false) saveDisabled(key, r.style, String(q.name)); else restoreDisabled(key, r.style, String(q.name));
      return OK;
    },
    setVar: function (q) {
      var el = q.id === undefined || q.id === null ? document.documentElement : element(q.id);
      if (!el) return null;
      el.style.setProperty(String(q.name), String(q.value));
      return OK;
    },
    allVars: function () { return allVars(); },
    setAttr: function (q) { var el = element(q.id); if (!el) return null; el.setAttribute(String(q.name), String(q.value)); return OK; },
    removeAttr: function (q) { var el = element(q.id); if (!el) return null; el.removeAttribute(String(q.name)); return OK; },
    setOuterHtml: function (q) {
      var n = resolve(q.id);
      if (!n || !n.parentNode) return null;
      var t = document.createElement('template');
      t.innerHTML = String(q.html);
      var first = t.content.firstElementChild;
      var id = first ? idOf(first) : null;
      n.replaceWith.apply(n, Array.prototype.slice.call(t.content.childNodes));
      delete nodes[String(q.id)];
      return { id: id };
    },
    setText: function (q) { var n = resolve(q.id); if (!n) return null; n.textContent = String(q.text); return OK; },
    remove: function (q) {
      var n = resolve(q.id);
      if (!n) return null;
      n.remove();
      delete nodes[String(q.id)];
      clearLayer('__qSel');
      selShown = false;
      return OK;
    },
    hide: function (q) {
      var el = element(q.id);
      if (!el) return null;
      if (q.on === true) {
        hiddenBefore[el.__qId] = el.style.visibility;
        el.style.visibility = 'hidden';
      } else {
        el.style.visibility = has.call(hiddenBefore, el.__qId) ? hiddenBefore[el.__qId] : '';
        delete hiddenBefore[el.__qId];
      }
      return OK;
    },
    duplicate: function (q) {
      var n = resolve(q.id);
      if (!n || !n.parentNode) return null;
      var copy = n.cloneNode(true);
      n.parentNode.insertBefore(copy, n.nextSibling);
      return { id: idOf(copy) };
    },
    move: function (q) {
      var n = resolve(q.id), t = resolve(q.target);
      if (!n || !t || n === t || n.contains(t)) return { ok: false };
      if (q.where === 'before' || q.where === 'after') {
        if (!t.parentNode) return { ok: false };
        t.parentNode.insertBefore(n, q.where === 'before' ? t : t.nextSibling);
      } else {
        t.appendChild(n);
      }
      return OK;
    },
    pseudo: function (q) {
      var el = element(q.id), state = String(q.state);
      if (!el || STATES.indexOf(state) < 0) return null;
      forceState(state);
      el.classList.toggle('__q-ps-' + state, q.on === true);
      return OK;
    },
    search: function (q) {
      var text = String(q.q === undefined || q.q === null ? '' : q.q).trim();
      if (!text) return [];
      var hits = [];
      try { hits = Array.prototype.slice.call(document.querySelectorAll(text)); } catch (e) {}
      if (!hits.length && document.body) {
        var low = text.toLowerCase();
        var all = document.body.getElementsByTagName('*');
        for (var i = 0; i < all.length && hits.length < 60; i++) {
          var el = all[i];
          if (inOverlay(el)) continue;
          if (el.tagName.toLowerCase() === low || String(el.id).toLowerCase().indexOf(low) >= 0 ||
              String(el.getAttribute('class') || '').toLowerCase().indexOf(low) >= 0 ||
              (!el.firstElementChild && String(el.textContent).toLowerCase().indexOf(low) >= 0)) hits.push(el);
        }
      }
      return hits.slice(0, 60).map(function (el) { return { id: idOf(el), label: label(el), path: ancestors(el) }; });
    },
    outlines: function (q) {
      if (q.on === true) {
        styleElement(STYLE).textContent = '*:not(#' + OVERLAY + '):not(#' + OVERLAY + ' *) { outline: 1px solid ' +
          'rgba(255,90,31,.45) !important; outline-offset: -1px !important; }';
      } else {
        var s = document.getElementById(STYLE);
        if (s && s.__qOwn) s.remove();
      }
      return OK;
    },
    paintBlocks: function (q) { setPainted(q.on === true); return OK; },
    rulers: function (q) { rulersOn = q.on === true; drawRulers(); return OK; },
    measure: function (q) { setMeasuring(q.on === true); return OK; },
    layout: function (q) { layoutOn = q.on === true; drawLayout(element(q.id)); return OK; },
    pick: function (q) { setPicking(q.on === true); return OK; },
    animations: function () {
      animList = document.getAnimations ? document.getAnimations() : [];
      return animList.map(function (a, i) {
        var target = a.effect && a.effect.target, timing = a.effect && a.effect.getTiming ? a.effect.getTiming() : {};
        return { i: i, target: target ? label(target) : '',
                 name: a.animationName || (a.transitionProperty ? 'transition ' + a.transitionProperty : a.id || 'animation'),
                 duration: typeof timing.duration === 'number' ? timing.duration : 0,
                 currentTime: typeof a.currentTime === 'number' ? a.currentTime : 0,
                 playState: a.playState, rate: a.playbackRate };
      });
    },
    anim: function (q) {
      var list = animList || (document.getAnimations ? document.getAnimations() : []);
      var chosen = typeof q.i === 'number' && list[q.i] ? [list[q.i]] : list;
      chosen.forEach(function (a) {
        try {
          if (q.action === 'play') a.play();
          else if (q.action === 'pause') a.pause();
          else if (q.action === 'finish') a.finish();
          else if (q.action === 'restart') { a.currentTime = 0; a.play(); }
          else if (q.action === 'rate') a.playbackRate = Number(q.value);
          else if (q.action === 'seek') a.currentTime = Number(q.value);
        } catch (e) {}
      });
      return OK;
    },
    fonts: function () {
      var uses = Object.create(null), all = document.getElementsByTagName('*');
      for (var i = 0; i < all.length; i++) {
        var f = familiesOf(getComputedStyle(all[i]).fontFamily)[0];
        if (f) uses[f] = (uses[f] || 0) + 1;
      }
      var out = [], seen = Object.create(null), faced = Object.create(null);
      if (document.fonts && document.fonts.forEach) document.fonts.forEach(function (face) {
        var family = String(face.family).replace(/^["']|["']$/g, ''), key = family + '|' + face.style + '|' + face.weight;
        if (seen[key]) return;
        seen[key] = true;
        faced[family] = true;
        out.push({ family: family, style: face.style, weight: face.weight, status: face.status, uses: uses[family] || 0 });
      });
      Object.keys(uses).forEach(function (family) {
        if (!faced[family]) out.push({ family: family, style: 'normal', weight: '', status: 'system', uses: uses[family] });
      });
      return out.sort(function (a, b) { return b.uses - a.uses; });
    },
    perf: function () {
      var nav = performance.getEntriesByType ? performance.getEntriesByType('navigation')[0] : null, timing = {};
      if (nav) timing = {
        redirect: nav.redirectEnd - nav.redirectStart, dns: nav.domainLookupEnd - nav.domainLookupStart,
        connect: nav.connectEnd - nav.connectStart, tls: nav.secureConnectionStart ? nav.connectEnd - nav.secureConnectionStart : 0,
        ttfb: nav.responseStart - nav.requestStart, response: nav.responseEnd - nav.responseStart,
        domInteractive: nav.domInteractive, domContentLoaded: nav.domContentLoadedEventEnd, load: nav.loadEventEnd || 0,
        transferSize: nav.transferSize || 0, protocol: nav.nextHopProtocol || '' };
      var paints = {};
      (performance.getEntriesByType ? performance.getEntriesByType('paint') : []).forEach(function (p) { paints[p.name] = p.startTime; });
      if (largestPaint) paints['largest-contentful-paint'] = largestPaint;
      var byType = {}, bytes = 0, res = performance.getEntriesByType ? performance.getEntriesByType('resource') : [];
      res.forEach(function (r) {
        var t = r.initiatorType || 'other', b = r.transferSize || r.encodedBodySize || 0;
        byType[t] = byType[t] || [0, 0];
        byType[t][0] += 1; byType[t][1] += b; bytes += b;
      });
      return { timing: timing, paints: paints, byType: byType, count: res.length, bytes: bytes,
               dom: document.getElementsByTagName('*').length,
               memory: performance.memory ? performance.memory.usedJSHeapSize : null };
    },
    resourceSizes: function () {
      var out = {};
      (performance.getEntriesByType ? performance.getEntriesByType('resource') : []).forEach(function (r) {
        out[r.name] = r.transferSize || r.encodedBodySize || 0;
      });
      var nav = performance.getEntriesByType ? performance.getEntriesByType('navigation')[0] : null;
      out[location.href] = nav ? nav.transferSize || 0 : 0;
      return out;
    },
    indexedDb: function () {
      try {
        if (window.indexedDB && indexedDB.databases) indexedDB.databases().then(function (list) {
          var next = {};
          list.forEach(function (d) { next[d.name] = d.version || 0; });
          dbCache = next;
        }, function () {});
      } catch (e) {}
      return dbCache || {};
    },
    deleteIndexedDb: function (q) {
      try { indexedDB.deleteDatabase(String(q.name)); } catch (e) {}
      dbCache = null;
      return OK;
    },
    clear: function () { clearLayer('__qSel'); clearLayer('__qHover'); clearLayer('__qLayout'); selShown = false; return OK; }
  };

  function call(request) {
    try {
      var q = typeof request === 'string' ? JSON.parse(request) : request;
      var f = q && typeof q.m === 'string' && has.call(methods, q.m) ? methods[q.m] : null;
      if (!f) return 'null';
      var reply = f(q);
      return reply === undefined || reply === null ? 'null' : JSON.stringify(reply);
    } catch (e) {
      return JSON.stringify({ error: e && e.message ? String(e.message) : String(e) });
    }
  }

  window.__qInspector = { call: call, nodes: nodes };
  if (typeof window.$ !== 'function') window.$ = function (s) { return document.querySelector(s); };
  if (typeof window.$$ !== 'function') window.$$ = function (s) { return Array.prototype.slice.call(document.querySelectorAll(s)); };
  try {
    new PerformanceObserver(function (list) {
      var e = list.getEntries();
      if (e.length) largestPaint = e[e.length - 1].startTime;
    }).observe({ type: 'largest-contentful-paint', buffered: true });
  } catch (e) {}
  window.addEventListener('scroll', function () {
    var el = window.$0;
    if (!selShown || !el || !el.isConnected) return;
    drawBox('__qSel', el);
    drawLayout(el);
  }, true);
  window.addEventListener('resize', function () {
    var el = window.$0;
    if (selShown && el && el.isConnected) drawBox('__qSel', el);
    if (rulersOn) drawRulers();
  });
})();
