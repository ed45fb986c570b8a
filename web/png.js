// PNG files of an RGB picture in the page, as the native program writes its
// screenshots: 8-bit RGB, no time stamp. The browser's own deflate packs the
// rows where it has one; stored blocks where it has not.
(function() {
  'use strict';
  var kStoredBlock = 65535;  // bytes of one stored deflate block, at most

  var crcTable = null;
  function crc32(bytes, crc) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (var n = 0; n < 256; ++n) {
        var c = n;
        for (var k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    crc = ~crc >>> 0;
    for (var i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 255] ^ (crc >>> 8);
    return ~crc >>> 0;
  }

  function adler32(bytes) {
    var a = 1, b = 0;
    for (var i = 0; i < bytes.length; i += 4096) {
      var end = Math.min(bytes.length, i + 4096);
      for (var j = i; j < end; ++j) {
        a += bytes[j];
        b += a;
      }
      a %= 65521;
      b %= 65521;
    }
    return ((b << 16) | a) >>> 0;
  }

  // A zlib stream of stored blocks.
  function storedZlib(raw) {
    var blocks = Math.max(1, Math.ceil(raw.length / kStoredBlock));
    var out = new Uint8Array(2 + raw.length + 5 * blocks + 4), at = 0;
    out[at++] = 0x78;
    out[at++] = 0x01;
    for (var i = 0; i < blocks; ++i) {
      var start = i * kStoredBlock, size = Math.min(kStoredBlock, raw.length - start);
      out[at++] = i === blocks - 1 ? 1 : 0;
      out[at++] = size & 255;
      out[at++] = size >>> 8;
      out[at++] = ~size & 255;
      out[at++] = (~size >>> 8) & 255;
      out.set(raw.subarray(start, start + size), at);
      at += size;
    }
    new DataView(out.buffer).setUint32(at, adler32(raw));
    return Promise.resolve(out);
  }

  function zlib(raw) {
    if (typeof CompressionStream !== 'function') return storedZlib(raw);
    var stream = new Blob([raw]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Response(stream).arrayBuffer().then(function(buffer) { return new Uint8Array(buffer); });
  }

  function chunk(type, data) {
    var out = new Uint8Array(12 + data.length), view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (var i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length), 0));
    return out;
  }

  // Resolves to a Blob of the PNG of rgb (width x height pixels, 3 bytes each).
  function encodePng(rgb, width, height) {
    var stride = width * 3, raw = new Uint8Array((stride + 1) * height);
    for (var y = 0; y < height; ++y) raw.set(rgb.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
    var header = new Uint8Array(13), view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    return zlib(raw).then(function(packed) {
      var signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
      return new Blob([signature, chunk('IHDR', header), chunk('IDAT', packed), chunk('IEND', new Uint8Array(0))],
                      {type: 'image/png'});
    });
  }

  window.encodePng = encodePng;
})();
