// Helper script of the JSON object, loaded into every engine by
// ScriptJson::Init. The engine runs the legacy dialect: no built-in JSON, no
// Array forEach/indexOf, String trim or Object.keys, and regular expressions
// without sticky matching, so this script uses nothing newer than that.
// Keep this file ASCII: other characters are written as \u escapes.
//
// Globals used by the object besides those defined here: the root variable da
// (which get__load, get__read and get__values use by that name), str_Code
// (the backslash marker U+2400), str_reg (a global expression for the marker),
// str_all (the list filled by get__nodeValue) and str_reader (the object's
// JSON reader, see JSON.parse below).

// Powers of two for the numbers of a readied JSON text (json_literal.h):
// str_pow[k] is 2^(53k-1074), k from 0 to 39, each product exact.
var str_pow = (function () {
  var p = [], k, v = 1;
  for (k = 0; k < 20; k++) v /= 9007199254740992;
  v /= 16384;
  for (k = 0; k <= 39; k++) {
    p[k] = v;
    v *= 9007199254740992;
  }
  return p;
})();

// The text the object hands over for one statement (a JSON text to read, or a
// value to store). The object puts it in as a value through the engine's
// global object, never as source text, and clears it again afterwards.
var str_host = null;

// ---- called by the object with arguments, compiling nothing ----------------

// Makes the root da the value of a JSON text that the object has checked
// against the JSON grammar and readied for the engine's literal reader, or
// null when text is null. True when the root then holds neither null nor
// undefined.
function get__load(text) {
  da = null;
  if (text !== null) da = eval('(' + text + ')');
  return da != null;
}

// The value of a JSON text that the object has checked and readied as for
// get__load; a SyntaxError when text is null (the text was not JSON).
function get__json(text) {
  if (text === null) throw new SyntaxError('JSON.parse');
  return eval('(' + text + ')');
}

// Reads the value at a path, which the object hands over as its steps from
// the root da: member names as texts, array indices as numbers, the steps
// after the last one left out. Each step reads one member, as the statement
// da[a][b]... does, and a step from null or undefined throws as it does
// there. What comes back, by kind:
//   0 whether the value is neither null nor undefined
//   1 its text (toString; a number as itself), 2 its raw JSON text (see
//     get__write): backslash markers are still in them, the object turns
//     them back
//   3 the value, which must be a text, with its markers turned back
//   4 null for null or undefined, else its Object.prototype.toString text
//   5 get__count of it, 6 get__name_All of it, 7 the value itself,
//   8 the value as get__number gives it
function get__read(kind, a, b, c, d, e, f, g, h) {
  var v = da, none, s;
  if (a !== none) { v = v[a];
  if (b !== none) { v = v[b];
  if (c !== none) { v = v[c];
  if (d !== none) { v = v[d];
  if (e !== none) { v = v[e];
  if (f !== none) { v = v[f];
  if (g !== none) { v = v[g];
  if (h !== none) { v = v[h]; }}}}}}}}
  switch (kind) {
    case 1: s = get__text(v); break;
    case 2: return get__write(v);
    case 0: return v != null;
    case 3: return v.replace(str_reg, '\\');
    case 4: return v == null ? null : Object.prototype.toString.call(v);
    case 5: return get__count(v);
    case 6: return get__name_All(v);
    case 8: return get__number(v);
    default: return v;
  }
  // Whatever is neither a text nor a number goes to replace, as the
  // statement form has it.
  return typeof s === 'string' || typeof s === 'number' ? s : s.replace(str_reg, '\\');
}

// The text form of a value, but a number as itself: the object writes its
// shortest text (this dialect's toString keeps 15 significant digits).
// Anything else comes as the marked text of get__piece, which the object
// finishes (FinishText); null and undefined throw, as toString does there.
function get__text(v) {
  if (typeof v === 'number') return v;
  if (v == null) return v.toString();
  return get__piece(v);
}

// The value itself, but a negative zero as the text '-0': handed out as a
// number, a zero loses its sign on the way.
function get__number(v) {
  return v === 0 && 1 / v < 0 ? '-0' : v;
}

// The texts, numbers and logical values that get__nodeValue collects from the
// value at a path (steps as for get__read), joined by separator. str_all
// starts empty also when the path fails, and keeps what was collected before
// a failure.
function get__values(separator, recursion, a, b, c, d, e, f, g, h) {
  str_all = new Array();
  try {
    get__nodeValue(get__read(7, a, b, c, d, e, f, g, h), recursion);
  } catch (error) {
  }
  return get__joined(separator);
}

// The values in str_all as get__piece marks them, joined by separator: the
// object finishes the text (FinishText) before it splits it.
function get__joined(separator) {
  var parts = [], i;
  for (i = 0; i < str_all.length; i++) parts[i] = get__piece(str_all[i]);
  return parts.join(separator);
}

// Appends the texts, numbers and logical values among the members of
// str_json, in enumeration order, to str_all; objects and arrays are descended
// into when recursion is true. Everything else is skipped.
function get__nodeValue(str_json, recursion) {
  var k, v, kind;
  for (k in str_json) {
    v = str_json[k];
    if (v == null) continue;
    kind = Object.prototype.toString.call(v);
    if (kind === '[object Object]' || kind === '[object Array]') {
      if (recursion) get__nodeValue(v, recursion);
    } else if (kind === '[object String]' || kind === '[object Number]' || kind === '[object Boolean]') {
      str_all.push(v);
    }
  }
  return str_all;
}

// The length of c when c is an array, else 0.
function get__count(c) {
  return c != null && Object.prototype.toString.call(c) === '[object Array]' ? c.length : 0;
}

// The names of the members of a plain object in enumeration order, without
// the members that hold functions, joined with CR LF; '' for anything else.
function get__name_All(a) {
  var names = [], k;
  if (a == null || Object.prototype.toString.call(a) !== '[object Object]') return '';
  for (k in a) {
    if (typeof a[k] !== 'function') names.push(k);
  }
  return names.join('\r\n');
}

// Merges source into target and returns target. An array target gets the
// items of source appended. Otherwise every member k of source (inherited
// enumerable ones included) is looked at by what target[k] holds: a text, a
// number, a logical value, null or nothing takes source[k]; an object or an
// array is merged into; a function is left alone.
function get__extend(target, source) {
  var k, i, kind;
  if (source == null) return target;
  if (Object.prototype.toString.call(target) === '[object Array]') {
    for (i = 0; i < source.length; i++) target.push(source[i]);
    return target;
  }
  for (k in source) {
    kind = typeof target[k];
    if (target[k] === null || kind === 'string' || kind === 'number' || kind === 'boolean' || kind === 'undefined') {
      target[k] = source[k];
    } else if (kind === 'object') {
      target[k] = get__extend(target[k], source[k]);
    }
  }
  return target;
}

// The raw JSON text of a value, as the object reads it (json_writing.h):
// defined with the writer below.
var get__write;

// The text form (toString) of a value, marked for the object's finish
// (FinishText in json_writing.h): texts as by the writer (by their length),
// finite numbers other than integers below 10^15 as the writer's marks, an
// array as the pieces of its items joined by commas (null and undefined as
// nothing), anything else as the text of its String() by length. Defined
// with the writer below.
var get__piece;

// JSON reading and writing with the behaviour of ECMAScript 5, for engines
// that lack it. Functions the engine already has are left in place.
var JSON;
if (!JSON) JSON = {};

(function () {
  var hasOwn = Object.prototype.hasOwnProperty;

  function classOf(v) {
    return Object.prototype.toString.call(v);
  }

  function pad(n, width) {
    var s = String(n);
    while (s.length < width) s = '0' + s;
    return s;
  }

  // toJSON of dates: the UTC date and time, seconds precision; null for an
  // invalid date. Of texts, numbers and logical values: the primitive value.
  if (typeof Date.prototype.toJSON !== 'function') {
    Date.prototype.toJSON = function (key) {
      if (!isFinite(this.valueOf())) return null;
      return pad(this.getUTCFullYear(), 4) + '-' + pad(this.getUTCMonth() + 1, 2) + '-' +
          pad(this.getUTCDate(), 2) + 'T' + pad(this.getUTCHours(), 2) + ':' +
          pad(this.getUTCMinutes(), 2) + ':' + pad(this.getUTCSeconds(), 2) + 'Z';
    };
  }
  function primitiveValue(key) {
    return this.valueOf();
  }
  if (typeof String.prototype.toJSON !== 'function') String.prototype.toJSON = primitiveValue;
  if (typeof Number.prototype.toJSON !== 'function') Number.prototype.toJSON = primitiveValue;
  if (typeof Boolean.prototype.toJSON !== 'function') Boolean.prototype.toJSON = primitiveValue;

  // ---- writing ---------------------------------------------------------------

  // The writer's text is raw: the object's C++ side finishes it
  // (json_writing.h). A string goes as U+0002, its length, U+0002 and its
  // units as they are, escaped there (the engine's own replace is slow on
  // long texts). Numbers other than integers below 10^15 are written as a
  // mark holding their exact value, which becomes their shortest text there:
  // this dialect writes numbers with 15 significant digits.
  function quote(s) {
    return '\u0002' + s.length + '\u0002' + s;
  }

  // smallPow[r] is 2^r, r from 0 to 52.
  var smallPow = [1];
  (function () {
    for (var r = 1; r < 53; r++) smallPow[r] = smallPow[r - 1] * 2;
  })();

  // a * 2^k exactly where the result is a double: in two steps, so that
  // neither factor leaves the double range; each factor 2^j is
  // str_pow[(j + 1074) / 53] * smallPow[(j + 1074) % 53], exact.
  function scale(a, k) {
    var half = k < 0 ? -Math.floor(-k / 2) : Math.floor(k / 2), p = half + 1074, q = k - half + 1074;
    return a * (str_pow[Math.floor(p / 53)] * smallPow[p % 53]) * (str_pow[Math.floor(q / 53)] * smallPow[q % 53]);
  }

  // A finite number: itself when an integer below 10^15 (its text then is
  // exact and shortest), else the mark U+0001 [-] hi ':' lo ':' k U+0001 with
  // |v| = (hi * 2^26 + lo) * 2^k, each part an integer this dialect writes
  // exactly. Not finite: null.
  function numberText(v) {
    var a, k, m, hi;
    if (!isFinite(v)) return 'null';
    if (v % 1 === 0 && v < 1e15 && v > -1e15) return String(v);
    a = v < 0 ? -v : v;
    k = Math.floor(Math.log(a) * Math.LOG2E) - 52;
    if (k < -1074) k = -1074;
    m = scale(a, -k);
    while (m >= 9007199254740992) m = scale(a, -(++k));
    while (m < 4503599627370496 && k > -1074) m = scale(a, -(--k));
    hi = Math.floor(m / 67108864);
    return '\u0001' + (v < 0 ? '-' : '') + hi + ':' + (m - hi * 67108864) + ':' + k + '\u0001';
  }

  // The raw text of a value without a replacer or a gap, or undefined when
  // it has none; `key` is its name in its holder, for toJSON.
  function fast(value, key, stack) {
    var type = typeof value, kind, parts, i, n, k, s;
    if (type === 'string') return quote(value);
    if (type === 'number') return numberText(value);
    if (type === 'boolean') return value ? 'true' : 'false';
    if (value === null) return 'null';
    if (type !== 'object') return undefined;
    if (typeof value.toJSON === 'function') {
      value = value.toJSON(String(key));
      if (value === null || typeof value !== 'object') return fast(value, key, stack);
    }
    kind = classOf(value);
    if (kind === '[object Number]') return numberText(Number(value));
    if (kind === '[object String]') return quote(String(value));
    if (kind === '[object Boolean]') return value.valueOf() ? 'true' : 'false';
    for (i = 0; i < stack.length; i++) {
      if (stack[i] === value) throw new TypeError('JSON.stringify');
    }
    stack.push(value);
    parts = [];
    if (kind === '[object Array]') {
      // An array of numbers below 10^15 in magnitude whose join shows no
      // fraction, exponent, NaN or Infinity is an array of integers that join
      // writes exactly: join writes it all. Each item costs a check here, far
      // less than writing it below.
      i = value.length;
      while (i-- && (s = value[i], s < 1e15 && s > -1e15 && s - 0 === s));
      if (i < 0) {
        s = value.join(',');
        if (s.indexOf('.') < 0 && s.indexOf('e') < 0 && s.indexOf('E') < 0 && s.indexOf('N') < 0 &&
            s.indexOf('I') < 0) {
          stack.pop();
          return '[' + s + ']';
        }
      }
      // Otherwise numbers, strings, logical values and null inline: a call
      // per item costs more than the rest of the item's writing. join writes
      // an integer below 10^15 exactly.
      for (i = 0, n = value.length; i < n; i++) {
        s = value[i];
        type = typeof s;
        if (type === 'number') {
          parts[i] = s % 1 === 0 && s < 1e15 && s > -1e15 ? s : numberText(s);
        } else if (type === 'string') {
          parts[i] = '\u0002' + s.length + '\u0002' + s;
        } else if (type === 'boolean') {
          parts[i] = s ? 'true' : 'false';
        } else if (s === null) {
          parts[i] = 'null';
        } else {
          s = fast(s, i, stack);
          parts[i] = s === undefined ? 'null' : s;
        }
      }
      s = '[' + parts.join(',') + ']';
    } else {
      n = 0;
      for (k in value) {
        if (hasOwn.call(value, k)) {
          s = value[k];
          type = typeof s;
          if (type === 'string') {
            parts[n++] = '\u0002' + k.length + '\u0002' + k + ':\u0002' + s.length + '\u0002' + s;
          } else if (type === 'number') {
            parts[n++] = '\u0002' + k.length + '\u0002' + k + ':' +
                (s % 1 === 0 && s < 1e15 && s > -1e15 ? s : numberText(s));
          } else {
            s = fast(s, k, stack);
            if (s !== undefined) parts[n++] = '\u0002' + k.length + '\u0002' + k + ':' + s;
          }
        }
      }
      s = '{' + parts.join(',') + '}';
    }
    stack.pop();
    return s;
  }

  // The raw JSON text of v (see above), or undefined when it has none.
  get__write = function (v) {
    return fast(v, '', []);
  };

  get__piece = function (v) {
    var kind = classOf(v), parts, i, e;
    if (kind === '[object Number]') return isFinite(v) ? numberText(Number(v)) : String(v);
    if (kind !== '[object Array]') return quote(String(v));
    parts = [];
    for (i = 0; i < v.length; i++) {
      e = v[i];
      parts[i] = e == null ? '' : get__piece(e);
    }
    return parts.join(',');
  };

  // The JSON text of holder[key], or undefined when it has none. `state` holds
  // the replacer function or property list, the gap and the objects being
  // written (to refuse cycles).
  function write(key, holder, state, indent) {
    var value = holder[key], kind;
    if (value !== null && (typeof value === 'object' || typeof value === 'function') &&
        typeof value.toJSON === 'function') {
      value = value.toJSON(key);
    }
    if (state.replacer) value = state.replacer.call(holder, key, value);
    if (value !== null && typeof value === 'object') {
      kind = classOf(value);
      if (kind === '[object Number]') value = Number(value);
      else if (kind === '[object String]') value = String(value);
      else if (kind === '[object Boolean]') value = value.valueOf();
    }
    if (value === null) return 'null';
    switch (typeof value) {
      case 'boolean':
        return value ? 'true' : 'false';
      case 'string':
        return quote(value);
      case 'number':
        return numberText(value);
      case 'object':
        return classOf(value) === '[object Array]' ? writeArray(value, state, indent)
                                                   : writeObject(value, state, indent);
    }
    return undefined;
  }

  function enter(value, state) {
    for (var i = 0; i < state.stack.length; i++) {
      if (state.stack[i] === value) throw new TypeError('JSON.stringify');
    }
    state.stack.push(value);
  }

  function writeObject(value, state, indent) {
    var inner = indent + state.gap, keys = state.propertyList, parts = [], i, k, s;
    enter(value, state);
    if (!keys) {
      keys = [];
      for (k in value) {
        if (hasOwn.call(value, k)) keys.push(k);
      }
    }
    for (i = 0; i < keys.length; i++) {
      s = write(keys[i], value, state, inner);
      if (s !== undefined) parts.push(quote(keys[i]) + (state.gap ? ': ' : ':') + s);
    }
    state.stack.pop();
    if (!parts.length) return '{}';
    if (!state.gap) return '{' + parts.join(',') + '}';
    return '{\n' + inner + parts.join(',\n' + inner) + '\n' + indent + '}';
  }

  function writeArray(value, state, indent) {
    var inner = indent + state.gap, parts = [], i, s;
    enter(value, state);
    for (i = 0; i < value.length; i++) {
      s = write(String(i), value, state, inner);
      parts.push(s === undefined ? 'null' : s);
    }
    state.stack.pop();
    if (!parts.length) return '[]';
    if (!state.gap) return '[' + parts.join(',') + ']';
    return '[\n' + inner + parts.join(',\n' + inner) + '\n' + indent + ']';
  }

  function propertyList(replacer) {
    var list = [], i, j, item, name, kind, seen;
    for (i = 0; i < replacer.length; i++) {
      item = replacer[i];
      name = undefined;
      kind = item == null ? '' : classOf(item);
      if (typeof item === 'string' || typeof item === 'number' ||
          kind === '[object String]' || kind === '[object Number]') {
        name = String(item);
      }
      if (name === undefined) continue;
      seen = false;
      for (j = 0; j < list.length; j++) {
        if (list[j] === name) seen = true;
      }
      if (!seen) list.push(name);
    }
    return list;
  }

  function gapOf(space) {
    var kind, n, gap = '';
    if (space != null && typeof space === 'object') {
      kind = classOf(space);
      if (kind === '[object Number]') space = Number(space);
      else if (kind === '[object String]') space = String(space);
    }
    if (typeof space === 'number') {
      n = isFinite(space) ? (space < 0 ? Math.ceil(space) : Math.floor(space)) : (space > 0 ? 10 : 0);
      if (n > 10) n = 10;
      while (gap.length < n) gap += ' ';
    } else if (typeof space === 'string') {
      gap = space.slice(0, 10);
    }
    return gap;
  }

  if (typeof JSON.stringify !== 'function') {
    JSON.stringify = function (value, replacer, space) {
      var state = { replacer: null, propertyList: null, gap: gapOf(space), stack: [] };
      var wrapper = {}, raw;
      if (typeof replacer === 'function') {
        state.replacer = replacer;
      } else if (replacer != null && classOf(replacer) === '[object Array]') {
        state.propertyList = propertyList(replacer);
      }
      if (!state.replacer && !state.propertyList && !state.gap) {
        raw = fast(value, '', []);
      } else {
        wrapper[''] = value;
        raw = write('', wrapper, state, '');
      }
      // The object's reader finishes the strings and numbers (json_writing.h).
      return raw === undefined ? raw : str_reader.Written(raw);
    };
  }

  // ---- reading ---------------------------------------------------------------

  function fail() {
    throw new SyntaxError('JSON.parse');
  }

  // Applies the reviver bottom-up, as ECMAScript 5 describes.
  function revive(holder, key, reviver) {
    var value = holder[key], names = [], i, k, v;
    if (value !== null && typeof value === 'object') {
      if (classOf(value) === '[object Array]') {
        for (i = 0; i < value.length; i++) names.push(String(i));
      } else {
        for (k in value) {
          if (hasOwn.call(value, k)) names.push(k);
        }
      }
      for (i = 0; i < names.length; i++) {
        v = revive(value, names[i], reviver);
        if (v === undefined) delete value[names[i]];
        else value[names[i]] = v;
      }
    }
    return reviver.call(holder, key, value);
  }

  if (typeof JSON.parse !== 'function') {
    // The object's own JSON reader (str_reader, put into the engine by the
    // object) checks the text and readies it for the engine's literal reader,
    // as for every JSON text the object takes; nothing is handed out unless
    // the whole text is JSON, and the text is never run as script.
    JSON.parse = function (text, reviver) {
      var ready = str_reader.Literal(String(text)), result, holder;
      if (ready === null) fail();
      result = eval('(' + ready + ')');
      if (typeof reviver === 'function') {
        holder = {};
        holder[''] = result;
        return revive(holder, '', reviver);
      }
      return result;
    };
  }
})();

// Two methods on every object: its JSON text, and the value read from its text
// as JSON. Being enumerable, they turn up in every enumeration of members.
if (typeof Object.prototype.toJSONString !== 'function') {
  Object.prototype.toJSONString = function (filter) {
    return JSON.stringify(this, filter);
  };
}
if (typeof Object.prototype.parseJSON !== 'function') {
  Object.prototype.parseJSON = function (filter) {
    return JSON.parse(this, filter);
  };
}
