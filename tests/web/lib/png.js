'use strict';
// Reads a PNG (8 bits a channel, grey, grey+alpha, RGB or RGBA, not
// interlaced: what Chromium's screenshots are) with zlib alone, and tells how
// much its pixels vary: a blank or flat screen has a variance of 0.
const zlib = require('node:zlib');

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

/** { width, height, channels, pixels } with the rows' filters undone. */
function decodePng(buf) {
  if (buf.length < 8 || !buf.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG file');
  let pos = 8;
  let header = null;
  const data = [];
  while (pos + 8 <= buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    pos += 12 + len;
    if (type === 'IHDR') {
      header = {
        width: body.readUInt32BE(0),
        height: body.readUInt32BE(4),
        depth: body[8],
        colour: body[9],
        interlace: body[12],
      };
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
  }
  if (!header) throw new Error('PNG without a header');
  const channels = CHANNELS[header.colour];
  if (header.depth !== 8 || !channels || header.interlace !== 0)
    throw new Error(`PNG kind not read here (depth ${header.depth}, colour type ${header.colour}, interlace ${header.interlace})`);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const { width, height } = header;
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error('PNG data is short');
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = up ? up[i] : 0;
      const c = up && i >= channels ? up[i - channels] : 0;
      let v = src[i];
      switch (filter) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) >> 1; break;
        case 4: {
          const p = a + b - c;
          const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
          v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error(`PNG row ${y} has an unknown filter ${filter}`);
      }
      row[i] = v & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

/**
 * Mean and variance of the pixels' brightness (0..255, Rec. 601 weights),
 * and how many distinct colours there are (counted up to 4096).
 * `region` [x, y, w, h] in image pixels limits it to part of the picture.
 */
function pixelStats(image, region = null) {
  const { width, height, channels, pixels } = image;
  const [x0, y0, w, h] = region
    ? region.map(Math.round)
    : [0, 0, width, height];
  let n = 0, sum = 0, sumSq = 0;
  const colours = new Set();
  for (let y = Math.max(0, y0); y < Math.min(height, y0 + h); y++) {
    for (let x = Math.max(0, x0); x < Math.min(width, x0 + w); x++) {
      const i = (y * width + x) * channels;
      const r = pixels[i];
      const g = channels >= 3 ? pixels[i + 1] : r;
      const b = channels >= 3 ? pixels[i + 2] : r;
      const lum = 0.299 * r + 0.587 * g + 0.114 * b;
      n++;
      sum += lum;
      sumSq += lum * lum;
      if (colours.size < 4096) colours.add((r << 16) | (g << 8) | b);
    }
  }
  const mean = n ? sum / n : 0;
  return { pixels: n, mean, variance: n ? sumSq / n - mean * mean : 0, colours: colours.size };
}

module.exports = { decodePng, pixelStats };
