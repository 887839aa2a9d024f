// The program's JavaScript library (cmake/web.cmake: --js-library): WebGL's answer whether a
// framebuffer is complete, taken from the GPU process once for each texture drawn into.
//
// SDL asks it each time it draws into a texture, so at every frame where the game is drawn
// into a frame of its own and then scaled into the canvas (a phone's screen: platform/sdl/
// sdl_window.cpp). Each question waits for the GPU process to finish all the drawing before
// it, the frame before's included, the page's main thread held meanwhile. The answer cannot
// change while the same texture stays attached: SDL's target textures keep their size and
// format from their making to their deletion, and a texture made again is another object.
mergeInto(LibraryManager.library, {
  $tavCompleteFramebuffers: 'new WeakMap()',  // framebuffer -> its colour texture, found complete
  glCheckFramebufferStatus__deps: ['$GL', '$tavCompleteFramebuffers'],
  glCheckFramebufferStatus__sig: 'ii',
  glCheckFramebufferStatus: function (target) {
    var COMPLETE = 0x8CD5;
    // Both are WebGL's own record, no question to the GPU process.
    var framebuffer = GLctx.getParameter(0x8CA6 /* FRAMEBUFFER_BINDING */);
    var texture = framebuffer && GLctx.getFramebufferAttachmentParameter(
      target, 0x8CE0 /* COLOR_ATTACHMENT0 */, 0x8CD1 /* FRAMEBUFFER_ATTACHMENT_OBJECT_NAME */);
    if (texture && tavCompleteFramebuffers.get(framebuffer) === texture) return COMPLETE;
    var status = GLctx.checkFramebufferStatus(target);
    if (texture && status === COMPLETE) tavCompleteFramebuffers.set(framebuffer, texture);
    else if (framebuffer) tavCompleteFramebuffers.delete(framebuffer);
    return status;
  },
  emscripten_glCheckFramebufferStatus: 'glCheckFramebufferStatus',
});
